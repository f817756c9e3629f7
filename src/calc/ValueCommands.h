#pragma once
// The value and the derivative of F at a typed x, and the block under the
// title of every calculation screen: the formula and the current
// coefficients.

namespace korvelan {

// "F(X)=" and the formula from column 12 of line 4 (beyond 50 characters the
// rest goes on line 5 under its first character), then "A=" .. with the
// coefficients, three per line from line 7.
void ShowFunctionHeader();

// F(x) for a typed x, repeated until the user answers N. x starts at 0 and
// an empty entry keeps the last one.
void ValueCommand();

// F'(x) by a central difference with the absolute step 0.001, repeated until
// the user answers N.
void DerivativeCommand();

}  // namespace korvelan
