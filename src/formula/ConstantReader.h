#pragma once
// Reading a numeric constant of a formula: its extent, character by
// character, then its conversion into a 6-byte real (the program's form) or
// a double (the wide form).

#include <cstdint>

#include "formula/FormulaSource.h"

namespace korvelan {

// Reads the constant that starts at `position` (a digit or a decimal point)
// and moves `position` past it. Returns 0, or the compile error: 18 a second
// decimal point or one after the E, 19 a second E, 20 a constant longer than
// 12 characters or an E right after a point that is its second character,
// 21 characters that do not form a number or a value beyond the 6-byte range.
// `value` is the nearest 6-byte real.
int16_t ReadConstant(const FormulaSource& text, int16_t& position, double& value);

// The same for the wide form: up to 32 characters (all 17 digits of a
// double and its exponent), `value` the nearest double, error 21 beyond the
// double range.
int16_t ReadWideConstant(const FormulaSource& text, int16_t& position, double& value);

}  // namespace korvelan
