#pragma once
// The two small symmetric solvers of the fitting engines, on fixed 6 x 6
// storage with 0-based indices (row k is the k-th adjusted coefficient), and
// the magnitude guards of the Levenberg-Marquardt arithmetic.

#include <array>
#include <cstdint>

namespace korvelan {

using Vector6 = std::array<double, 6>;
using Matrix6 = std::array<Vector6, 6>;

// Solves a x = b for a symmetric a (only its diagonal and upper part are
// read) by a = L D L-transposed, without pivoting. Status 0 with b replaced
// by x; status 2 when a pivot is exactly 0, b unchanged. No threshold: a tiny
// pivot is used as it is.
void SolveLdl(Matrix6 a, Vector6& b, int n, int16_t& status);

// True when the product x * y must be refused: both factors beyond 1e18, or
// both non-zero and below 1e-18.
bool ProductGuard(double x, double y);
// True when the quotient x / y must be refused: a tiny non-zero x over a y
// beyond 1e18, or an x beyond 1e18 over a tiny non-zero y.
bool QuotientGuard(double x, double y);

// Solves a x = b by a = U-transposed U (U upper triangular) on a copy of a.
// Status 0 with b replaced by x. Status 80 when a pivot a_ii - s is not above
// threshold: pivot_value and pivot_row (1-based) tell which; b is then only
// partly transformed. Status 21 when a guard refuses; b is partly overwritten.
void SolveCholesky(Matrix6 a, Vector6& b, int n, double threshold, double& pivot_value,
                   int& pivot_row, int16_t& status);

}  // namespace korvelan
