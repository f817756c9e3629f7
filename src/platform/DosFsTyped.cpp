// Opening files by DOS name, and the typed files of fixed-size records.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/DosFsInternal.h"

namespace korvelan {

uint16_t OpenErrorFromErrno(int error, bool create) {
  switch (error) {
    case ENOENT:
      return create ? dos_error::kPathNotFound : dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return dos_error::kPathNotFound;
    default:
      return dos_error::kAccessDenied;
  }
}

uint16_t OpenDosFile(DosFs& fs, std::string_view path, int& fd) {
  fd = -1;
  ResolvedEntry entry;
  if (uint16_t error = DosPathResolver(fs).ResolveEntry(path, false, entry)) return error;
  if (entry.name.empty()) return dos_error::kAccessDenied;  // a directory
  struct stat st;
  if (!StatHost(entry.real, st) || !S_ISREG(st.st_mode)) return dos_error::kAccessDenied;
  // The resolved path holds no link; O_NOFOLLOW keeps it so if the entry is
  // swapped for one meanwhile. O_NONBLOCK so that an entry swapped for a
  // fifo cannot hang the open; it is cleared once the entry is a file.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  int opened = ::open(entry.real.c_str(), flags);
  if (opened < 0) return OpenErrorFromErrno(errno, false);
  if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(opened);
    return dos_error::kAccessDenied;
  }
  ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
  fd = opened;
  return dos_error::kOk;
}

long ReadFully(int fd, uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fd, data + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<long>(done);
}

bool WriteFully(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t put = ::write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

struct TypedFile::Impl {
  int fd = -1;  // the file read, or the temporary file written
  bool writable = false;
  size_t record_size = 0;
  std::vector<uint8_t> record;  // one record, read whole before it is handed out
  ReplacementWrite replacement;
};

TypedFile::TypedFile() : impl_(std::make_unique<Impl>()) {}
TypedFile::~TypedFile() {
  // A created file that was never closed replaces nothing.
  Discard();
}

bool TypedFile::IsOpen() const {
  return impl_->fd >= 0;
}

void TypedFile::Discard() {
  if (impl_->writable) {
    impl_->replacement.Discard();
    impl_->fd = -1;
    impl_->writable = false;
  }
  Close();
}

uint16_t TypedFile::Open(DosFs& fs, std::string_view path, size_t record_size) {
  Close();
  if (record_size == 0) return dos_error::kFileNotOpen;
  if (uint16_t error = OpenDosFile(fs, path, impl_->fd)) return error;
  impl_->writable = false;
  impl_->record_size = record_size;
  impl_->record.assign(record_size, 0);
  return dos_error::kOk;
}

uint16_t TypedFile::Create(DosFs& fs, std::string_view path, size_t record_size) {
  Close();
  if (record_size == 0) return dos_error::kFileNotOpen;
  if (uint16_t error = impl_->replacement.Begin(fs, path)) return error;
  impl_->fd = impl_->replacement.Fd();
  impl_->writable = true;
  impl_->record_size = record_size;
  impl_->record.assign(record_size, 0);
  return dos_error::kOk;
}

uint16_t TypedFile::Read(std::span<uint8_t> record) {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  long got = ReadFully(impl_->fd, impl_->record.data(), impl_->record_size);
  if (got < 0) return dos_error::kReadFault;
  if (static_cast<size_t>(got) < impl_->record_size) return dos_error::kReadPastEnd;
  std::copy_n(impl_->record.begin(), std::min(record.size(), impl_->record_size), record.begin());
  return dos_error::kOk;
}

uint16_t TypedFile::Write(std::span<const uint8_t> record) {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  if (!impl_->writable) return dos_error::kFileNotOpenForOutput;
  std::fill(impl_->record.begin(), impl_->record.end(), 0);
  std::copy_n(record.begin(), std::min(record.size(), impl_->record_size), impl_->record.begin());
  if (!impl_->replacement.Write(impl_->record.data(), impl_->record_size))
    return dos_error::kWriteError;
  return dos_error::kOk;
}

uint16_t TypedFile::Close() {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  if (impl_->writable) {
    impl_->fd = -1;
    impl_->writable = false;
    return impl_->replacement.Commit();
  }
  int result = ::close(impl_->fd);
  impl_->fd = -1;
  return result == 0 || errno == EINTR ? dos_error::kOk : dos_error::kWriteError;
}

}  // namespace korvelan
