// Writing a file safely: a hidden temporary file beside the target, every
// byte checked, flushed to the disk, then renamed over the old file; the
// leftovers of runs that crashed on the way are removed at start-up.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/DosFsInternal.h"

namespace korvelan {

namespace {

// ".korvelan-<process>-<sequence>.tmp": a dot-file, too long for an 8.3
// search name, so it never shows in a listing.
constexpr std::string_view kTempPrefix = ".korvelan-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr int kNameAttempts = 1000;

unsigned long g_sequence = 0;

std::string TempName(long pid, unsigned long sequence) {
  return std::string(kTempPrefix) + std::to_string(pid) + "-" + std::to_string(sequence) +
         std::string(kTempSuffix);
}

// The process that made a temporary file of ours, or -1 for any other name.
long TempFileOwner(std::string_view name) {
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return -1;
  name.remove_prefix(kTempPrefix.size());
  name.remove_suffix(kTempSuffix.size());
  const size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return -1;
  long pid = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == dash) continue;
    if (name[i] < '0' || name[i] > '9') return -1;
    if (i < dash) {
      if (pid > 100000000) return -1;
      pid = pid * 10 + (name[i] - '0');
    }
  }
  return pid;
}

bool ProcessGone(long pid) {
  return pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string DirectoryOf(const std::string& host_path) {
  const size_t slash = host_path.rfind('/');
  return slash == 0 ? std::string("/") : host_path.substr(0, slash);
}

// So that the rename itself survives a power cut; a folder that cannot be
// flushed changes nothing for the file, which is already on the disk.
void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool InProgramFolder(const DosFs& fs, const std::string& host_path) {
  const std::string real_path = RealHostPath(host_path);
  return std::any_of(fs.ProgramFileDirs().begin(), fs.ProgramFileDirs().end(),
                     [&](const std::string& dir) {
                       const std::string real = RealHostPath(dir);
                       return !real.empty() && !real_path.empty() && PathWithin(real_path, real);
                     });
}

int RemoveStaleTemporaryFilesIn(const DosFs& fs, const std::string& host_dir) {
  if (InProgramFolder(fs, host_dir)) return 0;
  DIR* listing = ::opendir(host_dir.c_str());
  if (listing == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const long pid = TempFileOwner(entry->d_name);
    if (pid < 0 || !ProcessGone(pid)) continue;
    const std::string host = JoinHost(host_dir, entry->d_name);
    struct stat st;
    if (::lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(host.c_str()) == 0)
      ++removed;
  }
  ::closedir(listing);
  return removed;
}

uint16_t ReplacementWrite::Begin(DosFs& fs, std::string_view dos_path) {
  Discard();
  ResolvedEntry entry;
  if (uint16_t error = DosPathResolver(fs).ResolveEntry(dos_path, true, entry)) return error;
  if (entry.name.empty()) return dos_error::kAccessDenied;  // a directory
  // A link inside the drive keeps working: the file it leads to is replaced.
  std::string target = entry.exists ? entry.real : entry.host;
  struct stat old;
  if (entry.exists) {
    if (!StatHost(target, old) || !S_ISREG(old.st_mode) || !OwnerWritable(old))
      return dos_error::kAccessDenied;
  }
  const std::string dir = DirectoryOf(target);
  if (RealHostPath(dir).empty()) return dos_error::kPathNotFound;
  if (InProgramFolder(fs, dir)) return dos_error::kAccessDenied;
  RemoveStaleTemporaryFilesIn(fs, dir);

  int fd = -1;
  std::string temp;
  for (int attempt = 0; fd < 0 && attempt < kNameAttempts; ++attempt) {
    temp = JoinHost(dir, TempName(::getpid(), ++g_sequence));
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return OpenErrorFromErrno(errno, true);
  }
  if (fd < 0) return dos_error::kAccessDenied;
  if (entry.exists) {
    // The new file is the old one's successor: same permissions, and for
    // root, who may write anybody's file, the same owner.
    ::fchmod(fd, old.st_mode & 07777);
    if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    }
  }
  fs_ = &fs;
  fd_ = fd;
  failed_ = false;
  temp_ = std::move(temp);
  target_ = std::move(target);
  return dos_error::kOk;
}

bool ReplacementWrite::Write(const uint8_t* data, size_t size) {
  if (!Active() || failed_) return false;
  int64_t& left = fs_->faults_.bytes_left;
  size_t allowed = size;
  if (left >= 0) allowed = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(size)));
  if (!WriteFully(fd_, data, allowed)) {
    failed_ = true;
    return false;
  }
  if (left >= 0) left -= static_cast<int64_t>(allowed);
  failed_ = allowed < size;
  return !failed_;
}

uint16_t ReplacementWrite::Commit() {
  if (!Active()) return dos_error::kFileNotOpen;
  const DosWriteFaults& faults = fs_->faults_;
  bool ok = !failed_ && !faults.sync_fails && ::fsync(fd_) == 0;
  const int closed = ::close(fd_);
  fd_ = -1;
  ok = ok && !faults.close_fails && (closed == 0 || errno == EINTR);
  // The target may have been made read-only while the file was written.
  struct stat st;
  uint16_t error = ok ? dos_error::kOk : dos_error::kWriteError;
  if (ok && StatHost(target_, st) && (!S_ISREG(st.st_mode) || !OwnerWritable(st)))
    error = dos_error::kAccessDenied;
  if (error == dos_error::kOk &&
      (faults.rename_fails || std::rename(temp_.c_str(), target_.c_str()) != 0))
    error = dos_error::kWriteError;
  if (error != dos_error::kOk) {
    ::unlink(temp_.c_str());
    return error;
  }
  SyncDirectory(DirectoryOf(target_));
  return dos_error::kOk;
}

void ReplacementWrite::Discard() {
  if (!Active()) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
}

int DosFs::RemoveStaleTemporaryFiles() {
  int removed = 0;
  DosPathResolver resolver(*this);
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (resolver.CheckDrive(drive) != dos_error::kOk) continue;
    removed += RemoveStaleTemporaryFilesIn(*this, drives_[drive].root);
    std::string current;
    if (!drives_[drive].current.empty() &&
        resolver.InsideRoot(drive, JoinHost(drives_[drive].root, drives_[drive].current), current))
      removed += RemoveStaleTemporaryFilesIn(*this, current);
  }
  return removed;
}

}  // namespace korvelan
