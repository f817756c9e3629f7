#pragma once
// Pieces shared by the fuzz targets: the property check, the headless PC of
// the run (its drive C: folder receives the inputs as files, read back
// through the program's own DOS file layer), and a second, simple reading of
// a DOS text file to compare the program's reader with.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/headless/Headless.h"
#include "platform/Real6.h"
#include "state/AppState.h"
#include "ui/NumberDisplay.h"
#include "ui/NumberSyntax.h"

namespace korvelan::fuzz {

// A broken property is a finding, like a crash.
inline void Require(bool property) {
  if (!property) std::abort();
}

// The headless PC of the whole run, its drive C: a fresh folder in memory
// (/dev/shm, else /tmp) that is removed when the run ends.
class FuzzPc {
 public:
  FuzzPc() {
    std::string templ =
        (IsFolder("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/korvelan-fuzz-XXXXXX");
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    dir_ = templ;
    machine_ = std::make_unique<Machine>(frontend_);
    machine_->fs().MapDrive(2, dir_);
    machine_->fs().SetCurrentDrive(2);
    machine_->printer().SetRecording(true);
    machine_->printer().SetSinkEnabled(false);
  }
  ~FuzzPc() {
    machine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  HeadlessFrontend& fe() { return frontend_; }
  const std::string& dir() const { return dir_; }
  std::string HostFile(std::string_view name) const { return dir_ + "/" + std::string(name); }

 private:
  static bool IsFolder(const char* path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
  }
  HeadlessFrontend frontend_;
  std::unique_ptr<Machine> machine_;
  std::string dir_;
};

inline FuzzPc& Pc() {
  static FuzzPc pc;
  return pc;
}

// Puts `bytes` into drive C:'s root as the host file `name`, as a user's
// editor or another program would have left it there.
inline void PlaceFile(std::string_view name, std::span<const uint8_t> bytes) {
  std::ofstream out(Pc().HostFile(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  Require(out.good());
}

inline std::string HostFileBytes(std::string_view name) {
  std::ifstream in(Pc().HostFile(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a DOS text file as a reader must see them: ended by CR LF, a
// bare LF or a bare CR, the text ending at the first Ctrl-Z, each line cut to
// `max_length` characters.
inline std::vector<std::string> TextLines(std::span<const uint8_t> bytes, size_t max_length) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // characters (or nothing yet) after the last line end
  for (size_t i = 0; i < bytes.size() && bytes[i] != 26; ++i) {
    const uint8_t c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    open = true;
    if (line.size() < max_length) line += static_cast<char>(c);
  }
  if (open) lines.push_back(line);
  return lines;
}

// A value as the program may hold it after reading a file: finite, within
// the 6-byte range and exactly a 6-byte real.
inline bool StorableValue(double x) {
  return std::isfinite(x) && std::fabs(x) <= kReal6Max && RoundToReal6(x) == x &&
         !(x == 0 && std::signbit(x));
}

// The bytes a reader must give back when it writes a 6-byte real it read: the
// same six, except that an exponent byte of 0 (the value 0) is written as
// six zeros.
inline void CanonicalReal6(std::span<uint8_t> record, size_t offset) {
  if (record[offset] == 0)
    for (size_t i = 0; i < 6; ++i) record[offset + i] = 0;
}

// True when the display of the largest 6-byte real reads back. Builds in
// which it does not (the value is shown rounded up past the range) get their
// values from 1.7014115E38 on excused from the read-back properties, and only
// those: every other value must read back.
inline bool DisplayReadsBackAtTheTop() {
  double back = 0;
  return ParseReal(FormatReal(kReal6Max, true), back) &&
         ParseReal(FormatReal(-kReal6Max, true), back);
}

inline bool ExcusedTopValue(double x) {
  static const bool reads_back = DisplayReadsBackAtTheTop();
  return !reads_back && std::fabs(x) >= 1.7014115e38;
}

}  // namespace korvelan::fuzz
