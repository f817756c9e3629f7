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

// Written records wait in a buffer of this size before they go to the
// temporary file: one system call per record made a bitmap export cost tens
// of thousands of them.
constexpr size_t kWriteBufferSize = 32768;

struct TypedFile::Impl {
  int fd = -1;  // the file read, or the temporary file written
  bool writable = false;
  bool write_failed = false;  // sticks, as the replacement's own failure does
  size_t record_size = 0;
  std::vector<uint8_t> record;   // one record, read whole before it is handed out
  std::vector<uint8_t> pending;  // written records not yet in the file
  DosFs* fs = nullptr;
  ReplacementWrite replacement;

  // The disks a test has made nearly full take no more bytes than they have
  // left: the record that goes beyond must fail on its own Write, as it did
  // when every record went to the file at once.
  bool BeyondFaultBudget() const {
    const int64_t left = fs->WriteFaults().bytes_left;
    return left >= 0 && static_cast<int64_t>(pending.size()) > left;
  }
  bool Flush() {
    if (pending.empty()) return !write_failed;
    const bool ok = replacement.Write(pending.data(), pending.size());
    pending.clear();
    if (!ok) write_failed = true;
    return ok;
  }
  void ResetWriting() {
    pending.clear();
    write_failed = false;
  }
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
    impl_->ResetWriting();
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
  impl_->ResetWriting();
  impl_->pending.reserve(kWriteBufferSize);
  impl_->fs = &fs;
  impl_->record_size = record_size;
  impl_->record.assign(record_size, 0);
  return dos_error::kOk;
}

uint16_t TypedFile::Read(std::span<uint8_t> record) {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  // A created file reads on from where its written records end.
  if (impl_->writable) impl_->Flush();
  long got = ReadFully(impl_->fd, impl_->record.data(), impl_->record_size);
  if (got < 0) return dos_error::kReadFault;
  if (static_cast<size_t>(got) < impl_->record_size) return dos_error::kReadPastEnd;
  std::copy_n(impl_->record.begin(), std::min(record.size(), impl_->record_size), record.begin());
  return dos_error::kOk;
}

uint16_t TypedFile::Write(std::span<const uint8_t> record) {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  if (!impl_->writable) return dos_error::kFileNotOpenForOutput;
  Impl& f = *impl_;
  if (f.write_failed) return dos_error::kWriteError;
  const size_t given = std::min(record.size(), f.record_size);
  f.pending.insert(f.pending.end(), record.begin(), record.begin() + static_cast<long>(given));
  f.pending.resize(f.pending.size() + f.record_size - given, 0);
  if ((f.pending.size() >= kWriteBufferSize || f.BeyondFaultBudget()) && !f.Flush())
    return dos_error::kWriteError;
  return dos_error::kOk;
}

uint16_t TypedFile::Close() {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  if (impl_->writable) {
    // A failed flush leaves the replacement failed: Commit then keeps the
    // old file and gives 101.
    impl_->Flush();
    impl_->ResetWriting();
    impl_->fd = -1;
    impl_->writable = false;
    return impl_->replacement.Commit();
  }
  int result = ::close(impl_->fd);
  impl_->fd = -1;
  return result == 0 || errno == EINTR ? dos_error::kOk : dos_error::kWriteError;
}

}  // namespace korvelan
