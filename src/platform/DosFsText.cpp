// Text files: lines read with any of the three line ends, up to a Ctrl-Z;
// lines written with CR LF.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "platform/DosFsInternal.h"

namespace korvelan {

namespace {

constexpr int kEndOfText = -1;
constexpr uint8_t kCtrlZ = 26;
constexpr size_t kBufferSize = 4096;

}  // namespace

struct TextFile::Impl {
  int fd = -1;
  bool writing = false;
  // Reading: a window on the file; `ended` once the end or a Ctrl-Z is met.
  std::array<uint8_t, kBufferSize> buffer{};
  size_t position = 0;
  size_t filled = 0;
  bool ended = false;
  bool read_failed = false;
  // Writing: bytes not yet in the file; `write_failed` sticks until Close.
  std::string pending;
  bool write_failed = false;
  ReplacementWrite replacement;

  // The next byte without taking it, or kEndOfText.
  int Peek() {
    if (ended) return kEndOfText;
    if (position == filled) {
      long got = ReadFully(fd, buffer.data(), buffer.size());
      position = 0;
      filled = got > 0 ? static_cast<size_t>(got) : 0;
      if (got < 0) read_failed = true;
      if (filled == 0) {
        ended = true;
        return kEndOfText;
      }
    }
    if (buffer[position] == kCtrlZ) {
      ended = true;
      return kEndOfText;
    }
    return buffer[position];
  }
  void Take() { ++position; }

  // A fresh start for the next file (the replacement is already done with).
  void Reset() {
    fd = -1;
    writing = false;
    position = filled = 0;
    ended = read_failed = write_failed = false;
    pending.clear();
  }

  bool Flush() {
    if (!pending.empty() && !write_failed)
      write_failed =
          !replacement.Write(reinterpret_cast<const uint8_t*>(pending.data()), pending.size());
    pending.clear();
    return !write_failed;
  }
};

TextFile::TextFile() : impl_(std::make_unique<Impl>()) {}
TextFile::~TextFile() {
  // A created file that was never closed replaces nothing.
  Discard();
}

void TextFile::Discard() {
  if (impl_->writing) {
    impl_->replacement.Discard();
    impl_->fd = -1;
    impl_->writing = false;
  }
  Close();
}

bool TextFile::IsOpen() const {
  return impl_->fd >= 0;
}

uint16_t TextFile::OpenProgramFile(const DosFs& fs, std::string_view name) {
  Close();
  if (name.find('/') != std::string_view::npos) return dos_error::kFileNotFound;
  for (const std::string& dir : fs.ProgramFileDirs()) {
    // A link there is followed only to a file of the same folder.
    const std::string real = RealHostPath(dir + "/" + std::string(name));
    const std::string real_dir = RealHostPath(dir);
    if (real.empty() || real_dir.empty() || !PathWithin(real, real_dir)) continue;
    int fd = open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      continue;
    }
    impl_->Reset();
    impl_->fd = fd;
    return dos_error::kOk;
  }
  return dos_error::kFileNotFound;
}

uint16_t TextFile::Open(DosFs& fs, std::string_view path) {
  Close();
  int fd = -1;
  if (uint16_t error = OpenDosFile(fs, path, fd)) return error;
  impl_->Reset();
  impl_->fd = fd;
  return dos_error::kOk;
}

uint16_t TextFile::Create(DosFs& fs, std::string_view path) {
  Close();
  impl_->Reset();
  if (uint16_t error = impl_->replacement.Begin(fs, path)) return error;
  impl_->fd = impl_->replacement.Fd();
  impl_->writing = true;
  return dos_error::kOk;
}

uint16_t TextFile::ReadLine(std::string& line, size_t max_length) {
  line.clear();
  if (!IsOpen()) return dos_error::kFileNotOpen;
  if (impl_->writing) return dos_error::kFileNotOpenForInput;
  if (impl_->Peek() == kEndOfText)
    return impl_->read_failed ? dos_error::kReadFault : dos_error::kReadPastEnd;
  for (int c = impl_->Peek(); c != kEndOfText; c = impl_->Peek()) {
    impl_->Take();
    if (c == '\n') break;
    if (c == '\r') {
      if (impl_->Peek() == '\n') impl_->Take();
      break;
    }
    if (line.size() < max_length) line += static_cast<char>(c);
  }
  return impl_->read_failed ? dos_error::kReadFault : dos_error::kOk;
}

bool TextFile::Eof() {
  if (!IsOpen() || impl_->writing) return true;
  return impl_->Peek() == kEndOfText;
}

uint16_t TextFile::Write(std::string_view text) {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  if (!impl_->writing) return dos_error::kFileNotOpenForOutput;
  impl_->pending.append(text);
  if (impl_->pending.size() >= kBufferSize) impl_->Flush();
  return impl_->write_failed ? dos_error::kWriteError : dos_error::kOk;
}

uint16_t TextFile::WriteLine(std::string_view text) {
  if (uint16_t error = Write(text)) return error;
  return Write("\r\n");
}

uint16_t TextFile::Close() {
  if (!IsOpen()) return dos_error::kFileNotOpen;
  if (impl_->writing) {
    const bool flushed = impl_->Flush();
    impl_->fd = -1;
    impl_->writing = false;
    if (!flushed) {
      impl_->replacement.Discard();
      return dos_error::kWriteError;
    }
    return impl_->replacement.Commit();
  }
  ::close(impl_->fd);
  impl_->fd = -1;
  return dos_error::kOk;
}

}  // namespace korvelan
