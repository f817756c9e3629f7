#pragma once
// y(n) = f(x, y, y', ..., y(n-1)) of order n from 2 to 7 solved from X0 to
// X1 by Runge-Kutta into the point table (MenuCode 303). The equation reads
// y, y', ..., y(5) as the letters A to F.

namespace korvelan {

// Asks to confirm, then for the order (OdeOrder; nothing typed keeps it),
// the equation (OdeTextN, emptied when the order changes, until it
// compiles), X0, X1, the n initial values, the fineness, the number of
// intervals N and the derivative to keep, y(nn-1). The point table gets the
// N + 1 values of that derivative, fewer when an evaluation fails or a key
// or a click stops the integration. F is compiled again before it returns.
void SolveNthOrderCommand();

}  // namespace korvelan
