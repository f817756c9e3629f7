#include "ui/NumberDisplay.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/DebugChecks.h"
#include "platform/Real6.h"
#include "state/AppState.h"

namespace korvelan {

namespace {

constexpr int kFieldWidth = 13;
constexpr int kFixedDecimals = 6;
// The significant digits a Real6 holds (40 bits of mantissa).
constexpr int kReal6Digits = 12;
// Fixed notation is used up to these values, both included.
constexpr double kLargestFixed = 999999.0;
constexpr double kMostNegativeFixed = -99999.0;

// The smallest magnitude shown in fixed notation: the Real6 nearest to
// 0.0001 (bytes 73 E2 58 17 B7 51), a hair below the double 0.0001.
double SmallestFixed() {
  static const double value = RoundToReal6(0.0001);
  return value;
}

// A non-negative decimal value 0.d1d2d3... x 10^point; no digits is zero.
struct Decimal {
  std::string digits;
  int point = 0;
};

// The shortest decimal that reads back as the same double (exact for a
// short dyadic value such as 0.125). `magnitude` is finite and >= 0.
Decimal ShortestDecimal(double magnitude) {
  Decimal d;
  if (magnitude == 0) return d;
  std::array<char, 32> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                              std::chars_format::scientific);
  std::string_view text(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
  size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (c != '.') d.digits += c;
  d.point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  return d;
}

// Rounds to `keep` significant digits, half away from zero; a carry out of
// the first digit moves the point. Fewer digits than `keep` stay as they are.
Decimal RoundDigits(Decimal d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return d;
  if (keep < 0) return Decimal{};
  bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
      d.digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.digits[static_cast<size_t>(i)];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    }
  }
  if (d.digits.find_first_not_of('0') == std::string::npos) return Decimal{};
  return d;
}

// The digits of |x| as the display reads them: at most the 12 a Real6 holds,
// unless the caller wants more.
Decimal DisplayDigits(double x, int wanted) {
  Decimal d = ShortestDecimal(std::fabs(x));
  if (wanted <= kReal6Digits) d = RoundDigits(d, kReal6Digits);
  return d;
}

char DigitAt(const Decimal& d, int index) {
  if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
  return d.digits[static_cast<size_t>(index)];
}

std::string RightAligned(std::string s, int width) {
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

// Infinity and NaN cannot come from a Real6; shown plainly, never a crash.
std::string NonFinite(double x, int width) {
  std::string text = std::isnan(x) ? "NAN" : (x < 0 ? "-INF" : "INF");
  return RightAligned(text, width);
}

// x rounded to 6 decimals, a minus sign when negative, right-aligned.
std::string FormatFixed(double x) {
  Decimal d = DisplayDigits(x, kReal6Digits);
  d = RoundDigits(d, d.point + kFixedDecimals);
  std::string text;
  if (!d.digits.empty() && x < 0) text += '-';
  if (d.point <= 0 || d.digits.empty()) {
    text += '0';
  } else {
    for (int i = 0; i < d.point; ++i) text += DigitAt(d, i);
  }
  text += '.';
  for (int i = 0; i < kFixedDecimals; ++i) text += DigitAt(d, d.point + i);
  return RightAligned(text, kFieldWidth);
}

bool UsesExponentNotation(double x, bool exponent_display) {
  if (std::isnan(x)) return true;
  if (x > kLargestFixed) return true;
  if (x < kMostNegativeFixed) return true;
  if (std::fabs(x) >= SmallestFixed()) return exponent_display;
  if (x != 0) return true;
  return exponent_display;
}

}  // namespace

std::string FormatExponent(double x, int width) {
  debug_checks::CheckValue(x, "FormatExponent");
  if (!std::isfinite(x)) return NonFinite(x, width);
  const int decimals = std::max(1, width - 7);
  const int significant = decimals + 1;
  Decimal d = RoundDigits(DisplayDigits(x, significant), significant);
  const int exponent = d.digits.empty() ? 0 : d.point - 1;
  std::string text(1, (x < 0 && !d.digits.empty()) ? '-' : ' ');
  text += DigitAt(d, 0);
  text += '.';
  for (int i = 1; i <= decimals; ++i) text += DigitAt(d, i);
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  std::string digits = std::to_string(std::abs(exponent));
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return text + digits;
}

std::string FormatReal(double x, bool exponent_display) {
  debug_checks::CheckValue(x, "FormatReal");
  if (!UsesExponentNotation(x, exponent_display)) return FormatFixed(x);
  if (!std::isfinite(x)) return NonFinite(x, kFieldWidth);
  std::string text = FormatExponent(x, kFieldWidth);
  // A three-digit exponent gives up one decimal to keep the column width.
  if (static_cast<int>(text.size()) > kFieldWidth) {
    text = FormatExponent(x, kFieldWidth - 1);
    // Rounding to one digit less may carry back to two exponent digits
    // (9.9999995E-100 gives 1.00000E-99): the field is filled with a zero.
    if (static_cast<int>(text.size()) < kFieldWidth) text.insert(text.find('E'), 1, '0');
  }
  return text;
}

std::string FormatReal(double x) {
  return FormatReal(x, App().ExponentDisplay);
}

// The six steps, on 1-based positions as the algorithm is written.
std::string TrimNumber(std::string s) {
  auto at = [&s](int p) { return s[static_cast<size_t>(p - 1)]; };
  auto erase = [&s](int p) { s.erase(static_cast<size_t>(p - 1), 1); };
  auto length = [&s] { return static_cast<int>(s.size()); };

  // 1. Leading, then trailing blanks.
  size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  s.erase(0, first);
  s.erase(s.find_last_not_of(' ') + 1);

  // 2. The last digit of the mantissa.
  size_t e = s.find('E');
  int p = e == std::string::npos ? 0 : static_cast<int>(e);  // 1-based position of 'E' minus 1
  if (p <= 0) p = length();

  // 3. Trailing zeros of the decimals (only when there is a point).
  const bool has_point = s.find('.') != std::string::npos;
  while (p > 0 && has_point && at(p) == '0') erase(p--);

  // 4. A point left alone.
  if (p > 0 && at(p) == '.') erase(p--);

  // 5. Just after the 'E' in exponent notation.
  p += 2;

  // 6. The exponent's "+" and leading zeros; its "-" stays.
  while (p <= length() && (at(p) == '0' || at(p) == '+' || at(p) == '-')) {
    if (at(p) == '-')
      ++p;
    else
      erase(p);
  }
  return s;
}

std::string FormatRealTrimmed(double x) {
  return TrimNumber(FormatReal(x));
}

}  // namespace korvelan
