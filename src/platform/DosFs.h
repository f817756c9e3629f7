#pragma once
// The DOS file system of the virtual PC: drives A: to E:, each mapped to a
// host directory (C: is the directory the program was started in; the others
// come from KORVELAN_DRIVE_A .. KORVELAN_DRIVE_E), a current directory per
// drive, typed files of one record, text files with CR LF line ends, directory
// search with attribute masks and DOS wildcards, free space and deletion.
//
// A DOS path ("C:\DATA\ESSAI.DAT", "ESSAI.DAT", "B:ESSAI", "..\X") resolves
// inside the drive's root component by component, case-insensitively; ".."
// at a root stays at the root, so no DOS name ever reaches outside the mapped
// directories. An unmapped drive is "not ready" (error 152 / 15), never fatal.
//
// Errors are the DOS and runtime numbers: 0 success, 2 file not found,
// 3 path not found, 5 access denied, 15 invalid drive, 18 no more files,
// 100 read past the end (a short record), 101 write error, 152 drive not ready.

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
inline constexpr uint16_t kNoMoreFiles = 18;
inline constexpr uint16_t kReadPastEnd = 100;
inline constexpr uint16_t kWriteError = 101;
inline constexpr uint16_t kFileNotOpen = 103;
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

// One entry found by FindFirst/FindNext. Names are upper case 8.3 names
// ("ESSAI.DAT"); host names that do not fit 12 characters of 8.3 are not
// returned by a search (they can still be opened by a typed name).
struct SearchRec {
  std::string name;
  uint8_t attr = 0;
  int64_t size = 0;
  // The rest of the search, kept between FindFirst and FindNext.
  std::vector<SearchRec> pending;
};

class DosFs {
 public:
  static constexpr int kDriveCount = 5;  // A..E

  DosFs();
  ~DosFs();

  // Set-up: drive 0 = A .. 4 = E mapped to an existing host directory.
  void MapDrive(int drive, std::string host_dir);
  void UnmapDrive(int drive);
  // Reads KORVELAN_DRIVE_A .. _E and maps C: to the process directory
  // (unless KORVELAN_DRIVE_C says otherwise); C: becomes current.
  void MapFromEnvironment();

  // True when the drive is mapped and its current directory still exists.
  bool DriveReady(int drive) const;
  int CurrentDrive() const { return current_drive_; }      // 0..4
  uint16_t SetCurrentDrive(int drive);                     // 15 when not ready
  // The current directory of a drive as DOS shows it: "C:\" or "C:\DATA".
  std::string GetDir(int drive) const;
  // ChDir("C:\DATA"), ChDir(".."), ChDir("SUB"), ChDir("B:\"): a drive in the
  // path makes that drive current as well.
  uint16_t ChDir(std::string_view path);

  uint16_t FindFirst(std::string_view pattern, uint8_t attr_mask, SearchRec& rec);
  uint16_t FindNext(SearchRec& rec);

  // Free bytes on a drive (0 = A); -1 when the drive is not ready.
  int64_t DiskFree(int drive) const;
  uint16_t Erase(std::string_view path);
  // Renames a file, replacing the target if it exists (used to write a file
  // safely: a new file first, then a rename over the old one).
  uint16_t Rename(std::string_view from, std::string_view to);

  // The host path a DOS path names. For an existing entry, the host entry that
  // matches each component case-insensitively; with `for_create`, the last
  // component may be new and keeps the name as given. Empty when the drive is
  // not ready or a directory on the way does not exist.
  std::optional<std::string> HostPath(std::string_view dos_path, bool for_create = false) const;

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
  friend class DosPathResolver;
};

// A typed file of records of one fixed size, as the program uses them: open
// (or create), one record read or written, close.
class TypedFile {
 public:
  TypedFile();
  ~TypedFile();
  TypedFile(const TypedFile&) = delete;
  TypedFile& operator=(const TypedFile&) = delete;

  uint16_t Open(DosFs& fs, std::string_view path, size_t record_size);    // read
  uint16_t Create(DosFs& fs, std::string_view path, size_t record_size);  // truncate
  // Reads the next record; a short or missing record is kReadPastEnd and the
  // buffer is left as it was.
  uint16_t Read(std::span<uint8_t> record);
  uint16_t Write(std::span<const uint8_t> record);
  uint16_t Close();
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
  uint16_t Create(DosFs& fs, std::string_view path);  // write, truncating
  // Reads one line without its line end. Past the end: kReadPastEnd with an
  // empty line. A line longer than `max_length` is cut and the rest skipped.
  uint16_t ReadLine(std::string& line, size_t max_length = 255);
  bool Eof();
  uint16_t Write(std::string_view text);
  uint16_t WriteLine(std::string_view text);
  uint16_t Close();
  bool IsOpen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvelan
