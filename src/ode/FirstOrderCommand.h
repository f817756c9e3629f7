#pragma once
// y' = f(x, y), y(X0) = Y0 solved from X0 to X1 by Runge-Kutta into the
// point table (MenuCode 301).

namespace korvelan {

// Asks to confirm, then for the equation (OdeText1, letters X and Y, until
// it compiles), X0, X1, Y0, the fineness and the number of intervals N, and
// replaces the point table with the N + 1 points of the solution (fewer
// when an evaluation fails). F is compiled again before it returns.
void SolveFirstOrderCommand();

}  // namespace korvelan
