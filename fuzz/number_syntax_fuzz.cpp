// libFuzzer target over the number syntax of typed text and files, the
// 6-byte real, and the DOS names of the file layer.
//
// The input is a text (at most 64 bytes are used as such). Properties:
// - ParseReal and ParseInteger accept exactly the texts of their grammars
//   (written here as regular expressions) whose value is in range, with the
//   value a correctly rounded conversion gives, and leave the value alone
//   on refusal; a parsed real is a storable 6-byte real, its display in
//   either mode reads back within the display's rounding, and the value
//   read back shows and reads back as itself;
// - the first six bytes as a 6-byte real decode to a storable value that
//   encodes back to the same bytes (six zeros for exponent 0); the first
//   eight and the next eight bytes as doubles round to the nearest 6-byte
//   real or saturate, in the order of the doubles;
// - DosSearchName gives an upper-case 8.3 name (or a dot-file's) that it
//   gives again for itself; a name matches itself, in any case, with any of
//   its characters replaced by '?', and "*.*"; replacing a pattern's
//   character by '?' never loses a match;
// - resolving the text as a DOS path, for reading and for creating, changing
//   to it and searching it never names anything outside drive C:'s folder.

#include <cstring>
#include <filesystem>
#include <regex>

#include "FuzzSupport.h"
#include "platform/DosFs.h"

using namespace korvelan;
using namespace korvelan::fuzz;

namespace {

constexpr size_t kTextLength = 64;

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---- the two number syntaxes

void CheckShownReadsBack(double value) {
  for (bool exponent_display : {false, true}) {
    double back = 0;
    const std::string shown = FormatReal(value, exponent_display);
    if (!ParseReal(shown, back)) {
      Require(ExcusedTopValue(value));
      continue;
    }
    Require(std::fabs(back - value) <= 1e-6 * std::max(1.0, std::fabs(value)));
    double again = 0;
    Require(ParseReal(FormatReal(back, exponent_display), again) && SameBits(again, back));
  }
}

// The value the program must take for a number written with its last digit
// of decimal order `last_written`: a magnitude beyond the 6-byte range only
// by the rounding of the digits written is the end of the range (the display
// shows the largest real as 1.701412E+38, the smallest as 2.938736E-39, and
// both must read back); otherwise the nearest 6-byte real. False when the
// number lies beyond the range.
bool ExpectedReal(double exact, long last_written, double& expected) {
  const double half = last_written > 300 ? HUGE_VAL : 0.5 * std::pow(10.0, last_written);
  const double magnitude = std::fabs(exact);
  if (!FitsReal6(exact)) {
    if (!(magnitude - half <= kReal6Max)) return false;
    expected = std::copysign(kReal6Max, exact);
    return true;
  }
  expected = RoundToReal6(exact);
  if (expected == 0 && magnitude != 0 && magnitude + half >= kReal6Min)
    expected = std::copysign(kReal6Min, exact);
  return true;
}

void CheckParseReal(const std::string& text) {
  static const std::regex grammar(" *([+-]?)([0-9]+)(\\.([0-9]+))?([Ee]([+-]?[0-9]+))?");
  std::smatch m;
  bool accepted = false;
  double expected = 0;
  if (std::regex_match(text, m, grammar)) {
    const double exact = std::strtod(text.c_str(), nullptr);
    const std::string digits = m[2].str() + m[4].str();
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
      accepted = true;  // every digit 0
    } else {
      // Orders of the last digit written and of the first significant one;
      // an exponent of many digits stands for "far beyond" either way.
      const std::string e = m[6].str();
      std::string e_digits = e.empty() ? "0" : e.substr(e[0] == '+' || e[0] == '-' ? 1 : 0);
      e_digits.erase(0, std::min(e_digits.find_first_not_of('0'), e_digits.size() - 1));
      const long e_value = e_digits.size() > 6 ? 1000000 : std::stol(e_digits);
      const long written = (!e.empty() && e[0] == '-') ? -e_value : e_value;
      const long last_written = written - static_cast<long>(m[4].length());
      const long order = last_written + static_cast<long>(digits.size() - 1 - first);
      if (order > 39) {
        accepted = false;
      } else if (order < -45) {
        accepted = true;  // far below the range: 0
      } else {
        accepted = ExpectedReal(exact, last_written, expected);
      }
    }
  }
  double value = -12345.5;
  Require(ParseReal(text, value) == accepted);
  if (!accepted) {
    Require(value == -12345.5);
    return;
  }
  Require(SameBits(value, expected));
  Require(StorableValue(value));
  CheckShownReadsBack(value);
}

// Digits without their leading zeros, as a number when they fit `max_digits`.
bool SmallNumber(std::string digits, int base, size_t max_digits, long& number) {
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.size() > max_digits) return false;
  number = digits.empty() ? 0 : std::stol(digits, nullptr, base);
  return true;
}

void CheckParseInteger(const std::string& text) {
  static const std::regex grammar(" *([+-]?)(\\$([0-9A-Fa-f]+)|([0-9]+))");
  std::smatch m;
  bool accepted = false;
  long expected = 0;
  if (std::regex_match(text, m, grammar)) {
    const bool negative = m[1] == "-";
    long number = 0;
    if (m[3].matched) {
      accepted = SmallNumber(m[3], 16, 4, number);
      const long word = negative ? (0x10000 - number) & 0xFFFF : number;
      expected = word >= 0x8000 ? word - 0x10000 : word;
    } else {
      accepted = SmallNumber(m[4], 10, 5, number);
      expected = negative ? -number : number;
      accepted = accepted && expected >= -32768 && expected <= 32767;
    }
  }
  int16_t value = 4321;
  Require(ParseInteger(text, value) == accepted);
  Require(value == (accepted ? expected : 4321));
}

// ---- the 6-byte real

void CheckReal6(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 6) {
    const std::span<const uint8_t, 6> six = bytes.first<6>();
    const double x = DecodeReal6(six);
    Require(StorableValue(x));
    Require((x == 0) == (six[0] == 0));
    if (x != 0) Require(std::fabs(x) >= kReal6Min);
    Real6Bytes expected{};
    if (six[0] != 0) std::copy(six.begin(), six.end(), expected.begin());
    Require(EncodeReal6(x) == expected);
    Require(RoundToReal6(x) == x && FitsReal6(x));
  }
  if (bytes.size() < 8) return;
  double d = 0;
  std::memcpy(&d, bytes.data(), sizeof d);
  const double r = RoundToReal6(d);
  Require(StorableValue(r) && SameBits(DecodeReal6(EncodeReal6(d)), r));
  Require(SameBits(RoundToReal6(r), r));
  if (std::isnan(d)) {
    Require(r == 0 && !FitsReal6(d));
  } else if (!FitsReal6(d)) {
    Require(std::fabs(d) > kReal6Max && std::fabs(r) == kReal6Max);
  } else if (r == 0) {
    Require(std::fabs(d) < kReal6Min);
  } else {
    // The nearest 6-byte real: within half a unit of the 39-bit fraction.
    Require(std::signbit(r) == std::signbit(d));
    Require(std::fabs(r - d) <= std::ldexp(std::fabs(r), -40));
    Require(std::fabs(r) >= kReal6Min);
  }
  if (bytes.size() < 16) return;
  double e = 0;
  std::memcpy(&e, bytes.data() + 8, sizeof e);
  if (!std::isnan(d) && !std::isnan(e) && d <= e) Require(r <= RoundToReal6(e));
}

// ---- DOS names and paths

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void CheckSearchName(const std::string& host_name) {
  const std::optional<std::string> dos = DosSearchName(host_name);
  if (!dos) return;
  const std::string& name = *dos;
  Require(!name.empty() && name.size() <= 12);
  Require(DosSearchName(name) == name);
  std::string upper = host_name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  Require(name == upper);
  Require(DosWildcardMatch(name, name) && DosWildcardMatch(Lower(name), name));
  Require(DosWildcardMatch("*.*", name) && DosWildcardMatch("????????.???", name));
  for (size_t k = 0; k < name.size(); ++k) {
    if (name[k] == '.') continue;
    std::string pattern = name;
    pattern[k] = '?';
    Require(DosWildcardMatch(pattern, name));
  }
}

void CheckWildcard(const std::string& pattern, const std::string& host_name) {
  const std::optional<std::string> dos = DosSearchName(host_name);
  if (!dos) return;
  const bool match = DosWildcardMatch(pattern, *dos);
  Require(DosWildcardMatch(Lower(pattern), *dos) == match);
  if (!match) return;
  for (size_t k = 0; k < pattern.size() && k < 16; ++k) {
    if (pattern[k] == '.' || pattern[k] == '*') continue;
    std::string wider = pattern;
    wider[k] = '?';
    Require(DosWildcardMatch(wider, *dos));
  }
}

// A folder with a little of everything a search meets.
void MakeDriveContents() {
  static bool made = false;
  if (made) return;
  made = true;
  namespace fs = std::filesystem;
  const fs::path root = Pc().dir();
  fs::create_directories(root / "SUB" / "DEEP");
  for (const char* name : {"ESSAI.DAT", "lower.dat", "Mixed.Txt", ".HIDDEN", "longfilename.text",
                           "SUB/INNER.DAT", "SUB/DEEP/X.COE", "two.dots.txt"})
    std::ofstream(root / name) << "x";
}

bool InsideDrive(const std::string& host) {
  namespace fs = std::filesystem;
  const std::string root = fs::weakly_canonical(Pc().dir()).string();
  const std::string resolved = fs::weakly_canonical(host).string();
  if (resolved != root && resolved.rfind(root + "/", 0) != 0) return false;
  // Lexically too: no ".." left for a later join to climb with.
  for (const auto& part : fs::path(host))
    if (part == "..") return false;
  return true;
}

void CheckConfinement(const std::string& path) {
  DosFs& fs = dosFs();
  for (bool for_create : {false, true}) {
    std::string host;
    const uint16_t error = fs.Resolve(path, for_create, host);
    Require(error == dos_error::kOk || error == dos_error::kFileNotFound ||
            error == dos_error::kPathNotFound || error == dos_error::kInvalidDrive ||
            error == dos_error::kDriveNotReady);
    if (error == dos_error::kOk) Require(InsideDrive(host));
    const std::optional<std::string> same = fs.HostPath(path, for_create);
    Require(same.has_value() == (error == dos_error::kOk));
    if (same) Require(*same == host);
  }
  if (fs.ChDir(path) == dos_error::kOk) {
    const std::optional<std::string> here = fs.HostPath(".");
    Require(here && InsideDrive(*here));
    Require(fs.ChDir("C:\\") == dos_error::kOk);
  }
  Require(fs.CurrentDrive() == 2);
  SearchRec rec;
  for (uint16_t e = fs.FindFirst(path, dos_attr::kAnyFile, rec); e == dos_error::kOk;
       e = fs.FindNext(rec))
    Require(rec.name == "." || rec.name == ".." || DosSearchName(rec.name) == rec.name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Pc();
  MakeDriveContents();
  const std::span<const uint8_t> input(data, size);
  const std::string text(reinterpret_cast<const char*>(data), std::min(size, kTextLength));
  CheckParseReal(text);
  CheckParseInteger(text);
  CheckReal6(input);
  CheckSearchName(text);
  // "pattern NUL name" tries a pattern on a name.
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) CheckWildcard(text.substr(0, nul), text.substr(nul + 1));
  CheckWildcard(text, "ESSAI.DAT");
  CheckConfinement(text);
  return 0;
}
