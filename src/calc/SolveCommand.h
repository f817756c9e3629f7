#pragma once
// Solving F(x) = Y for a typed Y, by Newton's method from a typed starting
// value or by bisection of a typed interval, with the graph of F and the
// points offered first when there are points.

namespace korvelan {

// Repeats while the user answers O. The bounds, the starting value and Y
// start at 0 and keep their last values (the bisection's narrowed bounds,
// Newton's last iterate) from one calculation to the next.
void SolveCommand();

}  // namespace korvelan
