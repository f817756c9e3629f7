// Directory search as DOS does it: 8.3 names, wildcards matched in the
// 11-character form of a directory entry, attribute masks.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>

#include "platform/DosFsInternal.h"

namespace korvelan {

namespace {

constexpr size_t kBaseWidth = 8;
constexpr size_t kExtensionWidth = 3;
constexpr size_t kSearchNameWidth = 12;
constexpr std::string_view kForbiddenInNames = "\"*+,/:;<=>?[\\]|";

// A name as it stands in a DOS directory entry: 8 characters of base and 3
// of extension, padded with blanks, upper case.
using EntryName = std::array<char, kBaseWidth + kExtensionWidth>;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Fills one part of an entry name; with `wildcards`, a '*' fills the rest of
// the part with '?'. Characters beyond the part's width are dropped, as DOS
// drops them.
void FillPart(std::string_view text, bool wildcards, char* part, size_t width) {
  size_t i = 0;
  for (char c : text) {
    if (i == width) break;
    if (wildcards && c == '*') {
      while (i < width) part[i++] = '?';
      break;
    }
    part[i++] = Upper(c);
  }
}

EntryName MakeEntryName(std::string_view name, bool wildcards) {
  EntryName entry;
  entry.fill(' ');
  // "." and ".." are the only names whose base holds dots.
  if (name == "." || name == "..") {
    std::copy(name.begin(), name.end(), entry.begin());
    return entry;
  }
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension;
  if (dot != std::string_view::npos) {
    extension = name.substr(dot + 1);
    extension = extension.substr(0, extension.find('.'));
  }
  FillPart(base, wildcards, entry.data(), kBaseWidth);
  FillPart(extension, wildcards, entry.data() + kBaseWidth, kExtensionWidth);
  return entry;
}

bool IsDotEntry(std::string_view name) {
  return name == "." || name == "..";
}

// A dot-file's leading dot only marks it hidden: it is matched, and named
// in a pattern, by the rest of its name.
std::string_view WithoutHiddenDot(std::string_view name) {
  if (!IsDotEntry(name) && !name.empty() && name.front() == '.') name.remove_prefix(1);
  return name;
}

// DOS shows a volume label only to a search for exactly that attribute, and
// otherwise an entry only when the mask holds each of its special bits.
bool MaskAdmits(uint8_t mask, uint8_t attr) {
  if (mask == dos_attr::kVolumeId) return false;
  constexpr uint8_t kSpecial = dos_attr::kHidden | dos_attr::kSystem | dos_attr::kDirectory;
  return (attr & kSpecial & ~mask) == 0;
}

// The host names of a directory under their DOS search names. Of names that
// differ only by case, the one a typed DOS name would open: the one spelt
// exactly as the DOS name, else the first in sorted order.
std::map<std::string, std::string> SearchNamesOf(const std::string& dir, bool& readable) {
  std::map<std::string, std::string> names;
  DIR* listing = ::opendir(dir.c_str());
  readable = listing != nullptr;
  if (!readable) return names;
  while (const dirent* entry = ::readdir(listing)) {
    std::string host = entry->d_name;
    std::optional<std::string> dos = DosSearchName(host);
    if (!dos) continue;
    auto [it, inserted] = names.emplace(*dos, host);
    if (!inserted && it->second != *dos && (host == *dos || host < it->second))
      it->second = std::move(host);
  }
  ::closedir(listing);
  return names;
}

}  // namespace

std::optional<std::string> DosSearchName(std::string_view host_name) {
  if (host_name.empty() || IsDotEntry(host_name)) return std::nullopt;
  std::string_view body = host_name;
  const bool dot_file = body.front() == '.';
  if (dot_file) body.remove_prefix(1);
  for (char c : body) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b <= 0x20 || b >= 0x7F) return std::nullopt;
    if (kForbiddenInNames.find(c) != std::string_view::npos) return std::nullopt;
  }
  if (std::count(body.begin(), body.end(), '.') > 1) return std::nullopt;
  size_t dot = body.find('.');
  size_t base_length = dot == std::string_view::npos ? body.size() : dot;
  if (base_length == 0 || base_length > kBaseWidth) return std::nullopt;
  if (dot != std::string_view::npos) {
    size_t extension_length = body.size() - dot - 1;
    if (extension_length == 0 || extension_length > kExtensionWidth) return std::nullopt;
  }
  std::string name = (dot_file ? "." : "") + AsciiUpper(body);
  if (name.size() > kSearchNameWidth) return std::nullopt;
  return name;
}

std::optional<std::string> DosNameForNewFile(std::string_view name) {
  for (char c : name) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b <= 0x20 || b == 0x7F) return std::nullopt;
    if (kForbiddenInNames.find(c) != std::string_view::npos) return std::nullopt;
  }
  if (std::count(name.begin(), name.end(), '.') > 1) return std::nullopt;
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty()) return std::nullopt;
  std::string result = AsciiUpper(base.substr(0, kBaseWidth));
  if (dot != std::string_view::npos && dot + 1 < name.size())
    result += "." + AsciiUpper(name.substr(dot + 1, kExtensionWidth));
  return result;
}

bool DosWildcardMatch(std::string_view pattern, std::string_view dos_name) {
  pattern = WithoutHiddenDot(pattern);
  dos_name = WithoutHiddenDot(dos_name);
  const EntryName wanted = MakeEntryName(pattern, true);
  const EntryName name = MakeEntryName(dos_name, false);
  for (size_t i = 0; i < wanted.size(); ++i)
    if (wanted[i] != '?' && wanted[i] != name[i]) return false;
  return true;
}

uint16_t DosFs::FindFirst(std::string_view pattern, uint8_t attr_mask, SearchRec& rec) {
  rec.pending.clear();
  DosPathParts parts;
  if (uint16_t error = ParseDosPath(pattern, current_drive_, parts)) return error;
  DosPathResolver resolver(*this);
  if (uint16_t error = resolver.CheckDrive(parts.drive)) return error;
  if (parts.components.empty()) return dos_error::kNoMoreFiles;

  std::span<const std::string> all(parts.components);
  std::vector<std::string> dirs;
  if (uint16_t error =
          resolver.WalkDirectories(parts.drive, parts.absolute, all.first(all.size() - 1), dirs))
    return error;
  const std::string& wanted = all.back();
  const std::string dir = JoinHost(drives_[parts.drive].root, dirs);
  // A listing is where a user would see the folder: what a crashed run left
  // in it goes first.
  RemoveStaleTemporaryFilesIn(*this, dir);
  bool readable = false;
  const std::map<std::string, std::string> names = SearchNamesOf(dir, readable);
  if (!readable) return dos_error::kPathNotFound;

  std::vector<SearchRec> found;
  auto offer = [&](const std::string& name, uint8_t attr, int64_t size) {
    if (!MaskAdmits(attr_mask, attr) || !DosWildcardMatch(wanted, name)) return;
    SearchRec entry;
    entry.name = name;
    entry.attr = attr;
    entry.size = size;
    found.push_back(std::move(entry));
  };
  // DOS roots have no "." and "..".
  if (!dirs.empty()) {
    offer(".", dos_attr::kDirectory, 0);
    offer("..", dos_attr::kDirectory, 0);
  }
  for (const auto& [dos, host] : names) {
    // A link shows only when it leads to an entry of the same drive.
    std::string real;
    struct stat st;
    if (!resolver.InsideRoot(parts.drive, JoinHost(dir, host), real) || !StatHost(real, st))
      continue;
    const uint8_t attr = AttributeFromStat(st, host);
    offer(dos, attr, S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0);
  }
  if (found.empty()) return dos_error::kNoMoreFiles;

  rec.name = found.front().name;
  rec.attr = found.front().attr;
  rec.size = found.front().size;
  rec.pending.assign(found.rbegin(), found.rend() - 1);
  return dos_error::kOk;
}

uint16_t DosFs::FindNext(SearchRec& rec) {
  if (rec.pending.empty()) return dos_error::kNoMoreFiles;
  SearchRec next = std::move(rec.pending.back());
  rec.pending.pop_back();
  rec.name = std::move(next.name);
  rec.attr = next.attr;
  rec.size = next.size;
  return dos_error::kOk;
}

}  // namespace korvelan
