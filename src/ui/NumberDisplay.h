#pragma once
// The text forms of a real on screen. FormatReal gives the 13-character field
// of the columns (point table, coefficients, fit results, the F(X)= line),
// FormatRealTrimmed the same number without blanks and superfluous zeros, for
// numbers inside a sentence. FormatExponent is the run-time's exponent form in
// a field of any width (the criterion lines, the scale dialog).
//
// Digits are taken from the value rounded to 12 significant digits (what a
// Real6 holds), then rounded half away from zero to what the field shows, so
// a typed 2.0000005 is shown as 2.000001 although neither the double nor the
// Real6 nearest to it is exactly that decimal.

#include <string>

namespace korvelan {

// 13 characters, fixed or exponent notation chosen by magnitude and by
// App().ExponentDisplay.
std::string FormatReal(double x);
// The same with the setting given: fixed notation (6 decimals, right-aligned)
// for 0 and for -99999 <= x <= 999999 with |x| at least the Real6 nearest to
// 0.0001, unless exponent_display; exponent notation (" 1.234568E+06") else.
// A value whose exponent needs three digits (beyond the Real6 range, possible
// for a double) keeps the 13 characters with one decimal less.
std::string FormatReal(double x, bool exponent_display);

// Removes blanks, the superfluous zeros of the decimals and of the exponent:
// "····12.500000" gives "12.5", "·1.234568E+06" gives "1.234568E6",
// "-2.500000E-05" gives "-2.5E-5". A zero exponent leaves the bare letter E
// ("·1.500000E+00" gives "1.5E", "·0.000000E+00" gives "0E").
std::string TrimNumber(std::string s);

// TrimNumber(FormatReal(x)).
std::string FormatRealTrimmed(double x);

// A sign position (blank or '-'), one digit, '.', width - 7 decimals (at
// least 1), 'E', the exponent's sign and at least two exponent digits: width
// 13 is FormatReal's exponent form, 17 gives 10 decimals, 9 gives 2. An
// exponent of three digits makes the text one character longer than width.
std::string FormatExponent(double x, int width);

}  // namespace korvelan
