// The file selector's two lists, read from the current directory, the drive
// test of its drive buttons and the text of its path line.

#include <algorithm>

#include "platform/Machine.h"
#include "ui/FileSelector.h"

namespace korvelan {

namespace {

constexpr size_t kPathTextWidth = 40;
constexpr std::string_view kEllipsis = "...";
constexpr size_t kKeptPrefix = 3;  // "C:\" stays in front of the "..."

char UpperLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Ascending order of the character codes (names are bytes, not signed chars).
bool ByteOrder(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
  });
}

// Adds every entry of a search whose attribute is exactly `attr` (and that
// `keep` accepts) until the list holds 224 names; the search error that ends
// it, kNoMoreFiles when the directory was read to its end.
template <typename Keep>
uint16_t Collect(DosFs& fs, std::string_view pattern, uint8_t attr, Keep keep,
                 std::vector<std::string>& list) {
  SearchRec rec;
  uint16_t error = fs.FindFirst(pattern, dos_attr::kAnyFile, rec);
  while (error == dos_error::kOk) {
    // DosFs gives 8.3 names only; a longer one would not fit the field.
    if (rec.attr == attr && rec.name.size() <= static_cast<size_t>(kListNameWidth) &&
        keep(rec.name) && static_cast<int>(list.size()) < kMaxListEntries) {
      std::string name = rec.name;
      name.resize(kListNameWidth, ' ');
      list.push_back(std::move(name));
    }
    error = fs.FindNext(rec);
  }
  return error;
}

}  // namespace

uint16_t ListDirectory(std::string_view pattern, SelectorLists& lists) {
  lists.FileList.clear();
  lists.DirList.clear();
  DosFs& fs = dosFs();
  if (pattern.size() >= 2 && pattern[1] == ':') {
    const int drive = UpperLetter(pattern[0]) - 'A';
    if (fs.DriveReady(drive)) fs.SetCurrentDrive(drive);
    pattern.remove_prefix(2);
  }
  if (pattern.empty()) pattern = "*.*";

  uint16_t error = Collect(
      fs, pattern, dos_attr::kArchive, [](const std::string&) { return true; }, lists.FileList);
  if (error == dos_error::kNoMoreFiles)
    error = Collect(
        fs, "*.*", dos_attr::kDirectory, [](const std::string& name) { return name != "."; },
        lists.DirList);
  if (error != dos_error::kNoMoreFiles) {
    lists.FileList.clear();
    lists.DirList.clear();
    return error;
  }
  std::sort(lists.FileList.begin(), lists.FileList.end(), ByteOrder);
  std::sort(lists.DirList.begin(), lists.DirList.end(), ByteOrder);
  return dos_error::kOk;
}

bool DriveReady(int drive_number_1_to_5) {
  if (drive_number_1_to_5 < 1 || drive_number_1_to_5 > DosFs::kDriveCount) return false;
  return dosFs().DriveReady(drive_number_1_to_5 - 1);
}

std::string SelectorPathText(std::string_view directory, std::string_view pattern) {
  std::string text(directory);
  if (text.empty() || text.back() != '\\') text += '\\';
  text += pattern;
  if (text.size() <= kPathTextWidth) return text;

  const std::string head = text.substr(0, kKeptPrefix) + std::string(kEllipsis);
  std::string tail = text.substr(kKeptPrefix);
  while (head.size() + tail.size() > kPathTextWidth) {
    const size_t slash = tail.find('\\');
    if (slash == std::string::npos) break;
    tail.erase(0, slash + 1);
  }
  text = head + tail;
  // Only a pattern longer than the line itself can still be too long.
  if (text.size() > kPathTextWidth) text.resize(kPathTextWidth);
  return text;
}

}  // namespace korvelan
