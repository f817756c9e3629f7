#include "formula/ConstantReader.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "platform/Real6.h"

namespace korvelan {

namespace {

constexpr int kMaxConstantLength = 12;
constexpr int kMaxWideConstantLength = 32;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsExponentMark(char c) {
  return c == 'E' || c == 'e';
}

// The number syntax of a constant: digits, optionally a point and digits,
// optionally E, a sign and digits; the extent rules already kept every other
// character out. Tells whether the exponent is negative, for the range test.
bool IsWellFormed(std::string_view s, bool& negative_exponent) {
  size_t i = 0;
  auto digits = [&] {
    size_t from = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i > from;
  };
  negative_exponent = false;
  if (!digits()) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < s.size() && IsExponentMark(s[i])) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative_exponent = s[i++] == '-';
    if (!digits()) return false;
  }
  return i == s.size();
}

// Converts the characters of a constant into the nearest double; false when
// they are no number or the value lies beyond the double range. A value
// below the smallest double becomes 0.
bool ConvertToDouble(std::string_view s, double& value) {
  bool negative_exponent = false;
  if (!IsWellFormed(s, negative_exponent)) return false;
  double parsed = 0;
  auto [end, ec] =
      std::from_chars(s.data(), s.data() + s.size(), parsed, std::chars_format::general);
  if (end != s.data() + s.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    if (!negative_exponent) return false;
    parsed = 0;
  } else if (ec != std::errc()) {
    return false;
  }
  value = parsed;
  return true;
}

// The same for the program's form: false beyond the 6-byte real range, and
// the value is the nearest 6-byte real (below the smallest one, 0, as the
// 6-byte real stores it).
bool ConvertConstant(std::string_view s, double& value) {
  double parsed = 0;
  if (!ConvertToDouble(s, parsed) || !FitsReal6(parsed)) return false;
  value = RoundToReal6(parsed);
  return true;
}

// The extent of a constant, character by character, then its conversion;
// the two forms differ only in the longest constant and the conversion.
template <int MaxLength, bool (*Convert)(std::string_view, double&)>
int16_t ReadConstantOf(const FormulaSource& text, int16_t& position, double& value) {
  char chars[MaxLength];
  int length = 0;
  bool seen_point = false;
  bool seen_exponent = false;
  for (;;) {
    const char c = text.At(position + length);
    if (c == '.') {
      if (seen_point || seen_exponent) return 18;
      seen_point = true;
    } else if (IsExponentMark(c) && length > 0) {
      if (seen_exponent) return 19;
      if (length == 2 && chars[1] == '.') return 20;  // 1.E5
      seen_exponent = true;
    } else if (c == '+' || c == '-') {
      if (length == 0 || !IsExponentMark(chars[length - 1])) break;
    } else if (!IsDigit(c)) {
      break;
    }
    if (length == MaxLength) return 20;
    chars[length++] = c;
  }
  if (!Convert(std::string_view(chars, length), value)) return 21;
  position = static_cast<int16_t>(position + length);
  return 0;
}

}  // namespace

int16_t ReadConstant(const FormulaSource& text, int16_t& position, double& value) {
  return ReadConstantOf<kMaxConstantLength, ConvertConstant>(text, position, value);
}

int16_t ReadWideConstant(const FormulaSource& text, int16_t& position, double& value) {
  return ReadConstantOf<kMaxWideConstantLength, ConvertToDouble>(text, position, value);
}

}  // namespace korvelan
