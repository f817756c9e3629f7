#pragma once
// Pieces shared by the files that implement DosFs: how a DOS path is taken
// apart and found on the host, and the small host helpers for names and
// file descriptors. Only the DosFs*.cpp files include this header.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosFs.h"

namespace korvelan {

// A DOS path taken apart: the drive it names (the current one when it names
// none), whether it starts at the root, and its components as typed (CP437,
// empty ones dropped, "." and ".." kept).
struct DosPathParts {
  int drive = 0;
  bool has_drive = false;
  bool absolute = false;
  std::vector<std::string> components;
};

// 3 for a NUL byte or a ':' that is not the drive's, 15 for a drive letter
// beyond E. Wildcards are left to the caller.
uint16_t ParseDosPath(std::string_view path, int current_drive, DosPathParts& parts);

bool HasWildcard(std::string_view component);
std::string AsciiUpper(std::string_view text);
// A DOS name component as the host spells it: CP437 letters above 0x7F
// become their UTF-8 form, everything else stays as it is.
std::string DosToHostName(std::string_view dos_component);
// Host directory + names below it.
std::string JoinHost(const std::string& root, std::span<const std::string> names);
std::string JoinHost(const std::string& dir, const std::string& name);

// An entry a DOS path names: its drive, the host names of the directories
// from the drive root down to the one that holds it, its own host name
// (empty when the path names a directory itself: "C:\", ".", "SUB\.."), the
// full host path, whether it exists, and for an existing entry the path
// with every link resolved (inside the drive's root: the resolver makes sure).
struct ResolvedEntry {
  int drive = 0;
  std::vector<std::string> dirs;
  std::string name;
  std::string host;
  std::string real;
  bool exists = false;
};

class DosPathResolver {
 public:
  explicit DosPathResolver(const DosFs& fs) : fs_(fs) {}

  // 152 when the drive is not mapped or its root is gone.
  uint16_t CheckDrive(int drive) const;
  // Walks directory components from the root (absolute) or from the
  // drive's current directory; "." stays, ".." goes up but never above the
  // root. 3 when a component is missing, not a directory or a wildcard.
  uint16_t WalkDirectories(int drive, bool absolute, std::span<const std::string> components,
                           std::vector<std::string>& host_dirs) const;
  // The whole path: every component but the last must be a directory; the
  // last one must exist unless `for_create`, when a new one keeps its name.
  uint16_t ResolveEntry(std::string_view dos_path, bool for_create, ResolvedEntry& entry) const;

  // True when the host entry, after its links are resolved, is the drive's
  // root or lies below it. A dangling link is not inside; `real` gets the
  // resolved path.
  bool InsideRoot(int drive, const std::string& host_path, std::string& real) const;

  const std::string& Root(int drive) const { return fs_.drives_[drive].root; }
  const std::vector<std::string>& Current(int drive) const { return fs_.drives_[drive].current; }
  int CurrentDrive() const { return fs_.current_drive_; }

 private:
  const DosFs& fs_;
};

// The host name in `dir` that a DOS component (already in host spelling)
// names: the exact name when it exists, else the first in sorted order of
// the names equal to it without regard to ASCII case.
std::optional<std::string> LookupHostName(const std::string& dir, const std::string& name);

bool StatHost(const std::string& host_path, struct stat& st);
// The host path with every link and "." or ".." resolved; empty when some
// part of it does not exist.
std::string RealHostPath(const std::string& host_path);
// True when `path` is `dir` or lies below it (both already resolved).
bool PathWithin(const std::string& path, const std::string& dir);
// The DOS attribute byte of a host entry, from its status and its name.
uint8_t AttributeFromStat(const struct stat& st, std::string_view name);
bool IsHostDirectory(const std::string& host_path);
// Writable by its owner: the mode bits decide, not access(), which always
// says yes to root.
bool OwnerWritable(const struct stat& st);

// Opens for reading an existing regular file a DOS path names. The DOS
// error number; `fd` is -1 on failure.
uint16_t OpenDosFile(DosFs& fs, std::string_view path, int& fd);
// The DOS error number for a failed open or create of the host.
uint16_t OpenErrorFromErrno(int error, bool create);

// True for a host entry in (or below) a folder the program is installed in,
// which the program reads but never changes.
bool InProgramFolder(const DosFs& fs, const std::string& host_path);

// Removes from a host folder the temporary files whose process has ended
// (a run that crashed while writing); those of live processes stay, and a
// folder the program is installed in is left alone. Gives how many went.
int RemoveStaleTemporaryFilesIn(const DosFs& fs, const std::string& host_dir);

// A file written under a temporary name beside the one it replaces, and
// renamed over it once all of it is on the disk: a failure on the way
// leaves the old file as it was and no temporary file behind. The temporary
// file is created exclusively (it never takes the place of anything), is
// hidden, and is made with the old file's permissions.
class ReplacementWrite {
 public:
  ReplacementWrite() = default;
  ~ReplacementWrite() { Discard(); }
  ReplacementWrite(const ReplacementWrite&) = delete;
  ReplacementWrite& operator=(const ReplacementWrite&) = delete;

  // 5 for a directory, a device, a read-only file, a link leaving the drive
  // or a folder the program is installed in; the errors of Resolve else.
  uint16_t Begin(DosFs& fs, std::string_view dos_path);
  bool Active() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // Every byte or none: false after the first failure, which sticks.
  bool Write(const uint8_t* data, size_t size);
  // Flushed to the disk, closed, renamed over the target: 0, or 101 (5 when
  // the target became read-only meanwhile) with the old file kept.
  uint16_t Commit();
  // Drops what was written; the old file stays.
  void Discard();

 private:
  DosFs* fs_ = nullptr;
  int fd_ = -1;
  bool failed_ = false;
  std::string temp_;
  std::string target_;
};
// Full reads and writes over EINTR and partial transfers; the number of
// bytes moved, -1 on a host error.
long ReadFully(int fd, uint8_t* data, size_t size);
bool WriteFully(int fd, const uint8_t* data, size_t size);

}  // namespace korvelan
