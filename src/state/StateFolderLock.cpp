#include "state/StateFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/DosFs.h"
#include "state/StateFiles.h"

namespace korvelan {

StateFolderLock::~StateFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

StateFolderLock::Outcome StateFolderLock::Take(const std::string& folder) {
  if (fd_ >= 0) return Outcome::kHeld;
  // Close-on-exec: a printer command started by the program must not keep
  // the folder locked after the program ended.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Outcome::kCannotBeChecked;
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const bool held_by_another = errno == EWOULDBLOCK;
    ::close(fd);
    return held_by_another ? Outcome::kHeldByAnother : Outcome::kCannotBeChecked;
  }
  fd_ = fd;
  return Outcome::kHeld;
}

std::optional<std::string> StateFolderOf(const DosFs& fs) {
  std::optional<std::string> file = fs.HostPath(kStateFileName, /*for_create=*/true);
  if (!file) return std::nullopt;
  const size_t slash = file->rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : file->substr(0, slash);
}

}  // namespace korvelan
