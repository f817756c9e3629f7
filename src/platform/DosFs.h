#pragma once
// The DOS file system of the virtual PC: drives A: to E:, each mapped to a
// host directory (C: is the directory the program was started in; the others
// come from KORVELAN_DRIVE_A .. KORVELAN_DRIVE_E), a current directory per
// drive, typed files of one record, text files with CR LF line ends, directory
// search with attribute masks and DOS wildcards, free space and deletion.
//
// A DOS path ("C:\DATA\ESSAI.DAT", "ESSAI.DAT", "B:ESSAI", "..\X") resolves
// inside the drive's root component by component, case-insensitively; ".."
// at a root stays at the root, and a symbolic link is followed only when
// its target lies inside the same root (a search does not show the others),
// so no DOS name ever reaches outside the mapped directories. An unmapped
// drive is "not ready" (error 152 / 15), never fatal.
//
// A file created for writing replaces the old one only when it is closed
// without error: until then it is a hidden temporary file beside it. What a
// run that crashed left that way goes the next time its folder is listed or
// written (never a file of a process still running). The folders the
// program is installed in are never written.
//
// Errors are the DOS and runtime numbers: 0 success, 2 file not found,
// 3 path not found (also a name with '*', '?' or a NUL byte where a file is
// opened or created), 5 access denied, 15 invalid drive, 17 not the same
// drive, 18 no more files, 30 read fault, 100 read past the end (a short
// record), 101 write error, 103 file not open, 104/105 file not open for
// input/output, 152 drive not ready.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvelan {

namespace dos_error {
inline constexpr uint16_t kOk = 0;
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidDrive = 15;
inline constexpr uint16_t kNotSameDevice = 17;
inline constexpr uint16_t kNoMoreFiles = 18;
inline constexpr uint16_t kReadFault = 30;
inline constexpr uint16_t kReadPastEnd = 100;
inline constexpr uint16_t kWriteError = 101;
inline constexpr uint16_t kFileNotOpen = 103;
inline constexpr uint16_t kFileNotOpenForInput = 104;
inline constexpr uint16_t kFileNotOpenForOutput = 105;
inline constexpr uint16_t kDriveNotReady = 152;
}  // namespace dos_error

namespace dos_attr {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kVolumeId = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
inline constexpr uint8_t kAnyFile = 0x3F;
}  // namespace dos_attr

// The DOS name under which a search shows a host entry: the name in upper
// case when it is a valid 8.3 name (1..8 characters, at most one dot, 1..3
// after it, printable ASCII without blanks and without "*+,/:;<=>?[\]|);
// a dot-file keeps its leading dot (".PROFILE") when the rest is valid and
// the whole fits 12 characters. Nothing for any other host name.
std::optional<std::string> DosSearchName(std::string_view host_name);

// The name DOS gives a new file typed as `name` (one path component): upper
// case, the base cut to 8 characters and the extension to 3, a final dot
// dropped ("ESSAI." is "ESSAI"). Nothing for a name DOS refuses: an empty
// base (".DAT", ""), more than one dot, a blank, a control character or one
// of "*+,/:;<=>?[\]|. CP437 letters above 0x7F are kept, as DOS kept them.
std::optional<std::string> DosNameForNewFile(std::string_view name);

// DOS wildcard matching of one name against one pattern, part by part as in
// the 11-character directory entry: '?' matches any character (or none at
// the end of a part), '*' fills the rest of its part with '?'. So "*.*"
// matches every name, "*" only names without extension, "A*B.DAT" is
// "A*.DAT". "." and ".." match only the patterns that cover them ("*.*", "*",
// "."...). A dot-file is matched on the name after its leading dot.
bool DosWildcardMatch(std::string_view pattern, std::string_view dos_name);

// One entry found by FindFirst/FindNext. Names are upper case 8.3 names
// ("ESSAI.DAT"); host names that do not fit 12 characters of 8.3 are not
// returned by a search (they can still be opened by a typed name).
struct SearchRec {
  std::string name;
  uint8_t attr = 0;
  int64_t size = 0;
  // The rest of the search, kept between FindFirst and FindNext (last entry
  // first: FindNext takes from the back).
  std::vector<SearchRec> pending;
};

// Failures a test makes the disks give, so that every writer can be seen
// keeping the old file and saying why.
struct DosWriteFaults {
  // Bytes that still fit on the disks (all files together); -1 for no limit.
  // The write that goes beyond stops short, with "no space left".
  int64_t bytes_left = -1;
  bool sync_fails = false;
  bool close_fails = false;
  bool rename_fails = false;
};

class DosFs {
 public:
  static constexpr int kDriveCount = 5;  // A..E

  DosFs();
  ~DosFs();

  // Set-up: drive 0 = A .. 4 = E mapped to an existing host directory (a
  // relative one is taken from the process directory; an empty one unmaps).
  // The drive's current directory becomes its root.
  void MapDrive(int drive, std::string host_dir);
  void UnmapDrive(int drive);
  // Reads KORVELAN_DRIVE_A .. _E and maps C: to the process directory
  // (unless KORVELAN_DRIVE_C says otherwise); C: becomes current.
  void MapFromEnvironment();

  // Host folders holding the files installed with the program (the help
  // text). MapFromEnvironment names the executable's folder and the
  // installed data folder; a bare DosFs has none.
  void SetProgramFileDirs(std::vector<std::string> dirs) { program_dirs_ = std::move(dirs); }
  const std::vector<std::string>& ProgramFileDirs() const { return program_dirs_; }

  // Removes the temporary files that a run which ended in a crash left in
  // the roots and current directories of the drives (those of runs still
  // going are kept); other folders are swept when they are next listed or
  // written. Gives how many went.
  int RemoveStaleTemporaryFiles();

  void SetWriteFaults(const DosWriteFaults& faults) { faults_ = faults; }
  const DosWriteFaults& WriteFaults() const { return faults_; }

  // True when the drive is mapped and its current directory still exists.
  bool DriveReady(int drive) const;
  int CurrentDrive() const { return current_drive_; }  // 0..4
  uint16_t SetCurrentDrive(int drive);                 // 15 when not ready
  // The current directory of a drive as DOS shows it: "C:\" or "C:\DATA".
  std::string GetDir(int drive) const;
  // ChDir("C:\DATA"), ChDir(".."), ChDir("SUB"), ChDir("B:\"): a drive in the
  // path makes that drive current as well ("C:" alone only does that).
  // 15 for a drive that is not mapped, 3 when a directory does not exist.
  uint16_t ChDir(std::string_view path);

  // Searches the directory a pattern names ("C:\DATA\*.DAT", "*.*") as DOS
  // does: an entry with the hidden, system or directory bit is returned only
  // when the mask holds each of its bits; a directory other than a root
  // also gives "." and ".." (attribute 0x10). Entries come "." and ".."
  // first, then in ascending order of their names; of two host names that
  // differ only by case, the one a typed name opens is returned. 18 when
  // nothing (more) matches, 3 for a directory that does not exist or a
  // wildcard in a directory part.
  uint16_t FindFirst(std::string_view pattern, uint8_t attr_mask, SearchRec& rec);
  uint16_t FindNext(SearchRec& rec);

  // Free bytes on a drive (0 = A); -1 when the drive is not ready.
  int64_t DiskFree(int drive) const;
  // Deletes a file: 2 when it does not exist, 5 for a directory or a file
  // that is read-only.
  uint16_t Erase(std::string_view path);
  // Renames a file, replacing the target if it exists (used to write a file
  // safely: a new file first, then a rename over the old one). 17 across
  // drives, 5 when the target is a directory or a read-only file.
  uint16_t Rename(std::string_view from, std::string_view to);

  // The host path a DOS path names. For an existing entry, the host entry that
  // matches each component case-insensitively; with `for_create`, the last
  // component may be new and keeps the name as given. Empty when the drive is
  // not ready or a directory on the way does not exist.
  std::optional<std::string> HostPath(std::string_view dos_path, bool for_create = false) const;
  // The same with the reason of a failure: 2 no such entry, 3 no such
  // directory or a bad name, 15 a drive letter beyond E, 152 not ready.
  uint16_t Resolve(std::string_view dos_path, bool for_create, std::string& host_path) const;

  // The DOS attribute of a host entry (0x20, +0x01 read-only, +0x02 dot-file,
  // 0x10 directory, 0x04 for anything that is neither file nor directory).
  static uint8_t AttributeOf(const std::string& host_path, std::string_view name);

 private:
  struct Drive {
    bool mapped = false;
    std::string root;                  // host directory
    std::vector<std::string> current;  // host names below the root
  };
  std::array<Drive, kDriveCount> drives_;
  int current_drive_ = 2;
  std::vector<std::string> program_dirs_;
  DosWriteFaults faults_;
  friend class DosPathResolver;
  friend class ReplacementWrite;
};

// A typed file of records of one fixed size, as the program uses them: open
// (or create), one record read or written, close.
class TypedFile {
 public:
  TypedFile();
  ~TypedFile();
  TypedFile(const TypedFile&) = delete;
  TypedFile& operator=(const TypedFile&) = delete;

  // Open reads an existing regular file (a read-only one too); Create makes
  // a new file for reading and writing that takes the place of the one of
  // that name only on Close (5 when the existing file is read-only, is a
  // directory, or the folder is one the program is installed in). A record
  // size of 0 is refused (103).
  uint16_t Open(DosFs& fs, std::string_view path, size_t record_size);    // read
  uint16_t Create(DosFs& fs, std::string_view path, size_t record_size);  // truncate
  // Reads the next record; a short or missing record is kReadPastEnd and the
  // buffer is left as it was. Only min(record size, buffer size) bytes are
  // ever stored into the buffer.
  uint16_t Read(std::span<uint8_t> record);
  // Writes one record of the file's record size: a shorter buffer is padded
  // with zero bytes, a longer one is cut. Records are kept in a buffer that
  // goes to the file when it is full and on Close; a host failure shows on
  // the call that flushes (101, and on every later call), a disk that a test
  // made full on the very record that goes beyond it.
  uint16_t Write(std::span<const uint8_t> record);
  // A created file goes to the disk and replaces the old one: 101 when a
  // write failed or the disk refused it, the old file then being kept.
  uint16_t Close();
  // Closes without replacing anything: what a created file held is dropped.
  void Discard();
  bool IsOpen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A text file: lines end with CR LF when written; reading accepts CR LF, a
// bare LF or a bare CR, and stops at a Ctrl-Z (26) as DOS did.
class TextFile {
 public:
  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  uint16_t Open(DosFs& fs, std::string_view path);    // read
  uint16_t Create(DosFs& fs, std::string_view path);  // write, replacing on Close
  // Opens for reading one of the files installed with the program (the help
  // text), from the folders DosFs names for them.
  uint16_t OpenProgramFile(const DosFs& fs, std::string_view name);
  // Reads one line without its line end. Past the end: kReadPastEnd with an
  // empty line. A line longer than `max_length` is cut and the rest skipped.
  uint16_t ReadLine(std::string& line, size_t max_length = 255);
  // True at the end of the file or before a Ctrl-Z (and for a file that is
  // not open for reading).
  bool Eof();
  // Written bytes are kept in a buffer and go to the file at the latest on
  // Close; a failure to write shows on that call or on Close (101). A
  // created file replaces the old one on Close, as a typed file does.
  uint16_t Write(std::string_view text);
  uint16_t WriteLine(std::string_view text);
  uint16_t Close();
  void Discard();
  bool IsOpen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvelan
