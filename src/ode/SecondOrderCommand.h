#pragma once
// y'' = f(x, y, y'), y(X0) = Y0, y'(X0) = Y'0 solved from X0 to X1 by
// Runge-Kutta into the point table (MenuCode 302).

namespace korvelan {

// Asks to confirm, then for the equation (OdeText2, letters X, Y and Z for
// y', until it compiles), X0, X1, Y0, Y'(0), the fineness and the number of
// intervals N, and replaces the point table with the N + 1 values of y
// (fewer when an evaluation fails). F is compiled again before it returns.
void SolveSecondOrderCommand();

}  // namespace korvelan
