// The drives of the virtual PC: mapping, current drive and directories,
// free space, deletion and renaming.

#include "platform/DosFs.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/Cp437.h"
#include "platform/DosFsInternal.h"

namespace korvelan {

namespace {

// Keeps a table that ties each drive number to a host directory and to a list of host names below
// it, its current directory. DOS paths given to the calls go through DosPathResolver, which reads
// the same table, and host calls then work on the path it found; failures come back as DOS error
// numbers. Drives must be mapped first: until then C: is current but not ready. Erase and Rename
// test permissions and program folders after resolving and before they touch the host.
std::string ProcessDirectory() {
  std::string buffer(4096, '\0');
  // A directory name longer than the buffer fails with ERANGE, so the buffer doubles (4096, 8192,
  // ...) until it fits; another error gives an empty string.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

char DriveLetter(int drive) {
  return static_cast<char>('A' + drive);
}

}  // namespace

DosFs::DosFs() = default;
DosFs::~DosFs() = default;

void DosFs::MapDrive(int drive, std::string host_dir) {
  if (drive < 0 || drive >= kDriveCount) return;
  if (host_dir.empty()) {
    UnmapDrive(drive);
    return;
  }
  if (host_dir.front() != '/') {
    // Without a process directory a relative folder names nothing (and must
    // not become one below the host's root).
    const std::string here = ProcessDirectory();
    if (here.empty()) {
      UnmapDrive(drive);
      return;
    }
    host_dir = host_dir == "." ? here : JoinHost(here, host_dir);
  }
  while (host_dir.size() > 1 && host_dir.back() == '/') host_dir.pop_back();
  drives_[drive] = Drive{true, std::move(host_dir), {}};
}

void DosFs::UnmapDrive(int drive) {
  if (drive < 0 || drive >= kDriveCount) return;
  drives_[drive] = Drive{};
}

void DosFs::MapFromEnvironment() {
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const std::string name = std::string("KORVELAN_DRIVE_") + DriveLetter(drive);
    const char* value = std::getenv(name.c_str());
    // An unset or empty variable leaves the drive as it was; passing an empty string on would
    // unmap it.
    if (value != nullptr && *value != '\0') MapDrive(drive, value);
  }
  const char* c_drive = std::getenv("KORVELAN_DRIVE_C");
  if (c_drive == nullptr || *c_drive == '\0') MapDrive(2, ProcessDirectory());
  current_drive_ = 2;
  program_dirs_.clear();
  char exe[4096];
  // readlink writes no terminating zero, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string dir(exe, static_cast<size_t>(n));
    program_dirs_.push_back(dir.substr(0, dir.rfind('/')));
  }
#ifdef KORVELAN_DATA_DIR
  program_dirs_.push_back(KORVELAN_DATA_DIR);
#endif
}

bool DosFs::DriveReady(int drive) const {
  DosPathResolver resolver(*this);
  if (resolver.CheckDrive(drive) != dos_error::kOk) return false;
  return IsHostDirectory(JoinHost(drives_[drive].root, drives_[drive].current));
}

uint16_t DosFs::SetCurrentDrive(int drive) {
  if (!DriveReady(drive)) return dos_error::kInvalidDrive;
  current_drive_ = drive;
  return dos_error::kOk;
}

std::string DosFs::GetDir(int drive) const {
  if (drive < 0 || drive >= kDriveCount) return {};
  std::string out = std::string(1, DriveLetter(drive)) + ":\\";
  const std::vector<std::string>& current = drives_[drive].current;
  // The prefix already ends in a backslash, so one is added only between names: "data", "sub" on
  // drive 2 gives "C:\DATA\SUB".
  for (size_t i = 0; i < current.size(); ++i) {
    if (i > 0) out += '\\';
    out += AsciiUpper(Utf8ToCp437(current[i]));
  }
  return out;
}

uint16_t DosFs::ChDir(std::string_view path) {
  DosPathParts parts;
  if (uint16_t error = ParseDosPath(path, current_drive_, parts)) return error;
  DosPathResolver resolver(*this);
  // Tested ahead of CheckDrive, which answers 152 for an unmapped drive: here that case gives 15,
  // and 152 is left for a mapped drive whose root is gone.
  if (!drives_[parts.drive].mapped) return dos_error::kInvalidDrive;
  if (uint16_t error = resolver.CheckDrive(parts.drive)) return error;
  // "B:" alone only switches drives, whereas "B:\" is absolute and goes on to the walk, which
  // resets the directory to the root.
  if (parts.components.empty() && !parts.absolute) {
    if (!parts.has_drive) return dos_error::kPathNotFound;
    return SetCurrentDrive(parts.drive);
  }
  std::vector<std::string> dirs;
  if (uint16_t error =
          resolver.WalkDirectories(parts.drive, parts.absolute, parts.components, dirs))
    return error;
  // Stored only after the whole walk has succeeded, so a failed ChDir changes neither the
  // directory nor the current drive.
  drives_[parts.drive].current = std::move(dirs);
  if (parts.has_drive) current_drive_ = parts.drive;
  return dos_error::kOk;
}

int64_t DosFs::DiskFree(int drive) const {
  DosPathResolver resolver(*this);
  if (resolver.CheckDrive(drive) != dos_error::kOk) return -1;
  struct statvfs info;
  if (::statvfs(drives_[drive].root.c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

uint16_t DosFs::Erase(std::string_view path) {
  ResolvedEntry entry;
  if (uint16_t error = DosPathResolver(*this).ResolveEntry(path, false, entry)) return error;
  struct stat st;
  if (entry.name.empty() || !StatHost(entry.host, st)) return dos_error::kAccessDenied;
  // The host lets a file be unlinked when its directory is writable, whatever the file's own mode,
  // so the read-only rule has to be enforced here.
  if (S_ISDIR(st.st_mode) || !OwnerWritable(st)) return dos_error::kAccessDenied;
  if (InProgramFolder(*this, entry.host)) return dos_error::kAccessDenied;
  if (::unlink(entry.host.c_str()) != 0)
    return errno == ENOENT ? dos_error::kFileNotFound : dos_error::kAccessDenied;
  return dos_error::kOk;
}

uint16_t DosFs::Rename(std::string_view from, std::string_view to) {
  DosPathResolver resolver(*this);
  ResolvedEntry source;
  ResolvedEntry target;
  if (uint16_t error = resolver.ResolveEntry(from, false, source)) return error;
  if (uint16_t error = resolver.ResolveEntry(to, true, target)) return error;
  if (source.drive != target.drive) return dos_error::kNotSameDevice;
  if (source.name.empty() || target.name.empty()) return dos_error::kAccessDenied;
  // Names that differ only by case can find the same entry: "essai.dat" to "ESSAI.DAT" then
  // succeeds and leaves the host spelling alone.
  if (source.host == target.host) return dos_error::kOk;
  // For the target its directory is tested, since the target itself may not exist yet.
  if (InProgramFolder(*this, source.host) ||
      InProgramFolder(*this, JoinHost(drives_[target.drive].root, target.dirs)))
    return dos_error::kAccessDenied;
  struct stat st;
  // The host's rename would replace a read-only file without complaint.
  if (target.exists && StatHost(target.host, st) && (S_ISDIR(st.st_mode) || !OwnerWritable(st)))
    return dos_error::kAccessDenied;
  if (std::rename(source.host.c_str(), target.host.c_str()) != 0)
    return errno == ENOENT ? dos_error::kFileNotFound : dos_error::kAccessDenied;
  return dos_error::kOk;
}

uint16_t DosFs::Resolve(std::string_view dos_path, bool for_create, std::string& host_path) const {
  ResolvedEntry entry;
  uint16_t error = DosPathResolver(*this).ResolveEntry(dos_path, for_create, entry);
  host_path = error == dos_error::kOk ? entry.host : std::string();
  return error;
}

std::optional<std::string> DosFs::HostPath(std::string_view dos_path, bool for_create) const {
  std::string host;
  if (Resolve(dos_path, for_create, host) != dos_error::kOk) return std::nullopt;
  return host;
}

uint8_t DosFs::AttributeOf(const std::string& host_path, std::string_view name) {
  struct stat st;
  if (!StatHost(host_path, st)) return 0;
  return AttributeFromStat(st, name);
}

// A regular file ".profile" without owner write permission gives 0x20 + 0x02 + 0x01 = 0x23; a
// device or socket gives 0x04 alone, even with a leading dot.
uint8_t AttributeFromStat(const struct stat& st, std::string_view name) {
  const bool dot_file = !name.empty() && name.front() == '.';
  const uint8_t hidden = dot_file ? dos_attr::kHidden : 0;
  if (S_ISDIR(st.st_mode)) return dos_attr::kDirectory | hidden;
  if (!S_ISREG(st.st_mode)) return dos_attr::kSystem;
  return dos_attr::kArchive | hidden | (OwnerWritable(st) ? 0 : dos_attr::kReadOnly);
}

}  // namespace korvelan
