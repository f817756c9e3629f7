#pragma once
// The file selector: the one full-screen dialog through which every load and
// save asks for a file. A name field, the sorted list of the matching files,
// the list of the subdirectories, a " VALIDER " button and the five drive
// buttons "LECTEUR A" .. "LECTEUR E"; keyboard and mouse both work.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvelan {

inline constexpr int kMaxListEntries = 224;  // per list
inline constexpr int kListNameWidth = 12;    // a name padded with blanks

// The two lists of the current directory, names padded to 12 characters.
struct SelectorLists {
  std::vector<std::string> FileList;
  std::vector<std::string> DirList;
  int FileCount() const { return static_cast<int>(FileList.size()); }
  int DirCount() const { return static_cast<int>(DirList.size()); }
};

// Runs the dialog. `pattern` is "*.DAT" and the like ("" means "*.*"), a
// leading "X:" naming the drive to browse first; `list_attr` is the text
// attribute of the file names. `result` becomes the chosen file as a full
// DOS path ("C:\DATA\ESSAI.DAT"), or empty when no name was given; a typed
// name that carries its drive ("B:ESSAI.APP") is given as it was typed, one
// that starts at a root ("\DATA\X.DAT") on the drive browsed last. The
// starting directory is current again when the dialog returns.
void FileSelector(std::string_view title, std::string_view pattern, uint8_t list_attr,
                  std::string& result);

// Makes the current directory of the pattern's drive (of the current drive
// when the pattern names none, or names a drive that is not ready) current
// and reads it: the plain files (attribute exactly 0x20) that match the
// pattern and the directories (attribute exactly 0x10) except ".", 224 of
// each at most, in ascending character order. 0, or the search error when
// the directory cannot be read (the lists are then empty).
uint16_t ListDirectory(std::string_view pattern, SelectorLists& lists);

// True when drive 1 (A) .. 5 (E) is mapped and its current directory can be
// made current; nothing changes.
bool DriveReady(int drive_number_1_to_5);

// The text of the path line: the directory, a backslash when it does not end
// with one, and the pattern; beyond 40 characters "..." comes after the first
// three characters and whole directory names after it are dropped until the
// text fits.
std::string SelectorPathText(std::string_view directory, std::string_view pattern);

}  // namespace korvelan
