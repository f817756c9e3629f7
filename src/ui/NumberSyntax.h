#pragma once
// The two number syntaxes of typed text, one conversion each, shared by the
// field input, the point file reader and the editors.

#include <cstdint>
#include <string_view>

namespace korvelan {

// The real syntax: leading blanks skipped, then an optional sign ("+" or
// "-"), at least one digit, optionally "." and at least one digit,
// optionally "E" or "e", an optional sign and at least one exponent digit;
// nothing may follow. "12,5", ".5", "5.", "2E" and "1.5 " are refused. The
// value is rounded to the nearest Real6; a magnitude beyond the largest
// Real6 (about 1.7E38) is refused and one below the smallest (about
// 2.9E-39) becomes 0 as the run-time's conversion did, unless it lies beyond
// the end of the range only by the rounding of the digits written: it then
// takes that end, so every number the display shows reads back (the
// largest Real6 is shown as 1.701412E+38). On false `value` is unchanged.
bool ParseReal(std::string_view text, double& value);

// The integer syntax: leading blanks skipped, an optional "+" or "-", then
// decimal digits (the value must lie in -32768..32767) or "$" and
// hexadecimal digits. A hexadecimal number is a 16-bit word: $0 to $FFFF are
// accepted and taken as signed, so $FFFF is -1 and $8000 is -32768, as the
// PC run-time did; more than $FFFF is refused; a "-" negates the word
// ("-$1" is -1). On false `value` is unchanged.
bool ParseInteger(std::string_view text, int16_t& value);

}  // namespace korvelan
