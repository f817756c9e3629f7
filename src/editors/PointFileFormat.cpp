#include "editors/PointFileFormat.h"

#include "ui/NumberDisplay.h"
#include "ui/NumberSyntax.h"

namespace korvelan {

namespace {

// Gives the next field of `line` from `pos` (blanks before it skipped): the
// characters up to the next blank or the end. Empty when only blanks are left.
std::string_view NextField(std::string_view line, size_t& pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  const size_t start = pos;
  while (pos < line.size() && line[pos] != ' ') ++pos;
  return line.substr(start, pos - start);
}

// A missing field (only blanks left) reads as 0.
bool ReadNumberField(std::string_view field, double& value) {
  if (field.empty()) {
    value = 0;
    return true;
  }
  if (field.size() > kNumberFieldLength) return false;
  return ParseReal(field, value);
}

}  // namespace

std::string FormatCountLine(int16_t count) {
  std::string digits = std::to_string(count);
  if (digits.size() < kCountFieldLength) digits.insert(0, kCountFieldLength - digits.size(), ' ');
  return digits;
}

std::string FormatPointLine(double x, double y) {
  return FormatReal(x) + " " + FormatReal(y);
}

bool ParseCountLine(std::string_view line, int16_t& count) {
  line = line.substr(0, kPointFileLineLength);
  size_t pos = 0;
  const std::string_view field = NextField(line, pos);
  if (field.empty()) {
    count = 0;
    return true;
  }
  if (field.size() > kCountFieldLength) return false;
  return ParseInteger(field, count);
}

bool ParsePointLine(std::string_view line, double& x, double& y) {
  line = line.substr(0, kPointFileLineLength);
  size_t pos = 0;
  double read_x = 0, read_y = 0;
  if (!ReadNumberField(NextField(line, pos), read_x)) return false;
  if (!ReadNumberField(NextField(line, pos), read_y)) return false;
  x = read_x;
  y = read_y;
  return true;
}

}  // namespace korvelan
