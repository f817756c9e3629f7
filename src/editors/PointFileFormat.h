#pragma once
// The text of a point file (".DAT"): a count line, then one line per point.
// Writing gives the strict form (the count right-aligned in 3 characters,
// then FormatReal(x), one blank, FormatReal(y)); reading takes lines more
// liberally, as a user may have typed them in any editor.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvelan {

// Only this many characters of a line are read; the rest is ignored.
inline constexpr size_t kPointFileLineLength = 80;
// The longest count field and the longest number field of a line.
inline constexpr size_t kCountFieldLength = 3;
inline constexpr size_t kNumberFieldLength = 38;

// "  2" for 2.
std::string FormatCountLine(int16_t count);
// "     1.000000      2.000000" (follows App().ExponentDisplay).
std::string FormatPointLine(double x, double y);

// The count line: leading blanks skipped, the number ends at the first blank
// and has at most 3 characters in the integer syntax; a line of blanks is 0.
// False for anything else ("0100", "12a"); `count` is then left as it was.
bool ParseCountLine(std::string_view line, int16_t& count);

// A point line: two numbers of at most 38 characters in the real syntax,
// separated by blanks; anything after the second is ignored. A line of
// blanks is (0, 0), a line with one number x is (x, 0). False when a field
// is too long or not a number; x and y are then left as they were.
bool ParsePointLine(std::string_view line, double& x, double& y);

}  // namespace korvelan
