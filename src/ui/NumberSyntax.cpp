#include "ui/NumberSyntax.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/Real6.h"

namespace korvelan {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads text[i..] while it holds digits; gives the count.
size_t SkipDigits(std::string_view text, size_t& i) {
  size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i - start;
}

size_t SkipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// Far enough beyond the Real6 range on both sides that the exact value no
// longer matters; keeps the exponent arithmetic small.
constexpr long kExponentLimit = 100000;
constexpr long kLargestDecimalOrder = 38;    // 1.7E38
constexpr long kSmallestDecimalOrder = -45;  // well below 2.9E-39

// Half a unit of the last digit written, of decimal order `last_written`:
// how far the text may lie from the value it was rounded from.
double HalfUnit(long last_written) {
  return 0.5 * std::pow(10.0, static_cast<double>(last_written));
}

}  // namespace

bool ParseReal(std::string_view text, double& value) {
  size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  const size_t integer_start = i;
  const size_t integer_digits = SkipDigits(text, i);
  if (integer_digits == 0) return false;
  std::string mantissa(text.substr(integer_start, integer_digits));

  long exponent = 0;  // of the last mantissa digit
  if (i < text.size() && text[i] == '.') {
    const size_t fraction_start = ++i;
    const size_t fraction_digits = SkipDigits(text, i);
    if (fraction_digits == 0) return false;
    mantissa += text.substr(fraction_start, fraction_digits);
    exponent -= static_cast<long>(fraction_digits);
  }

  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    long written = 0;
    const size_t start = i;
    for (; i < text.size() && IsDigit(text[i]); ++i)
      if (written < kExponentLimit) written = written * 10 + (text[i] - '0');
    if (i == start) return false;  // an exponent needs at least one digit
    exponent += exponent_negative ? -written : written;
  }
  if (i != text.size()) return false;

  const long last_written = exponent;  // the order of the last digit typed
  // Only the significant digits matter: leading zeros go, trailing zeros
  // move into the exponent.
  size_t first = mantissa.find_first_not_of('0');
  if (first == std::string::npos) {
    value = 0;
    return true;
  }
  mantissa.erase(0, first);
  size_t last = mantissa.find_last_not_of('0');
  exponent += static_cast<long>(mantissa.size() - 1 - last);
  mantissa.erase(last + 1);

  const long order = exponent + static_cast<long>(mantissa.size()) - 1;
  if (order > kLargestDecimalOrder + 1) return false;
  if (order < kSmallestDecimalOrder) {
    value = 0;
    return true;
  }

  const std::string canonical = mantissa + "e" + std::to_string(exponent);
  double magnitude = 0;
  auto result = std::from_chars(canonical.data(), canonical.data() + canonical.size(), magnitude);
  if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) return false;
  const double signed_value = negative ? -magnitude : magnitude;
  // A magnitude beyond the range only by the rounding of the digits written
  // is the end of the range: the display shows the largest Real6 as
  // 1.701412E+38 and the smallest as 2.938736E-39, both must read back.
  if (!FitsReal6(signed_value)) {
    if (magnitude - HalfUnit(last_written) > kReal6Max) return false;
    value = negative ? -kReal6Max : kReal6Max;
    return true;
  }
  value = RoundToReal6(signed_value);
  if (value == 0 && magnitude + HalfUnit(last_written) >= kReal6Min)
    value = negative ? -kReal6Min : kReal6Min;
  return true;
}

bool ParseInteger(std::string_view text, int16_t& value) {
  size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;

  if (text[i] == '$') {
    ++i;
    if (i >= text.size()) return false;
    uint32_t word = 0;
    for (; i < text.size(); ++i) {
      int digit = HexDigit(text[i]);
      if (digit < 0) return false;
      word = word * 16 + static_cast<uint32_t>(digit);
      if (word > 0xFFFF) return false;
    }
    if (negative) word = (0x10000 - word) & 0xFFFF;
    value = static_cast<int16_t>(static_cast<uint16_t>(word));
    return true;
  }

  long magnitude = 0;
  const size_t start = i;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > 32768) return false;
  }
  if (i == start || i != text.size()) return false;
  const long signed_value = negative ? -magnitude : magnitude;
  if (signed_value > 32767) return false;
  value = static_cast<int16_t>(signed_value);
  return true;
}

}  // namespace korvelan
