#include "output/HostFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvelan {

namespace {

// Links followed before the chain is taken for a loop (the kernel's own
// limit).
constexpr int kMaxLinks = 40;

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path a chain of links ends at (the path itself when it is no link); a
// dangling link gives the file it would name. 0 or an errno.
int ResolveLinks(std::string path, std::string& resolved) {
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      resolved = path;
      return 0;
    }
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= target.size()) return ENAMETOOLONG;
    target.resize(static_cast<size_t>(n));
    path = target.front() == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  return ELOOP;
}

// Every byte, through short writes and interruptions. 0 or an errno.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// A target that cannot be renamed onto: written where it is.
int WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// A fresh name beside the target; the process number and a sequence keep two
// writers apart, O_EXCL a name that is taken.
int CreateTemporary(const std::string& directory, std::string& name, int& fd) {
  static unsigned sequence = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = directory + "/.korvelan-" + std::to_string(::getpid()) + "-" +
           std::to_string(++sequence) + ".tmp";
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The new file keeps the old one's permissions; a new one gets the umask's.
int KeepMode(int fd, const struct stat& old) {
  return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

void SyncDirectory(const std::string& directory) {
  // The rename is on the disk once the folder is; a folder that cannot be
  // opened for that (some network file systems) loses nothing written.
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int ReplaceHostFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return ENOENT;
  std::string target;
  if (int error = ResolveLinks(path, target); error != 0) return error;
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return EISDIR;
  if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(target, bytes);

  const std::string directory = DirectoryOf(target);
  std::string temporary;
  int fd = -1;
  if (int error = CreateTemporary(directory, temporary, fd); error != 0) return error;
  int error = WriteAll(fd, bytes);
  if (error == 0 && exists) error = KeepMode(fd, old);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  SyncDirectory(directory);
  return 0;
}

std::string HostWriteReason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "disque plein";
    case EACCES:
    case EPERM:
      return "accès refusé";
    case EROFS:
      return "disque en lecture seule";
    case ENOENT:
    case ENOTDIR:
      return "dossier introuvable";
    case EISDIR:
      return "c'est un dossier";
    case ELOOP:
      return "trop de liens symboliques";
    case ENAMETOOLONG:
      return "nom trop long";
    default:
      break;
  }
  return "erreur système " + std::to_string(error);
}

}  // namespace korvelan
