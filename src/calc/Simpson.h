#pragma once
// The integral of f over [a, b] by the composite Simpson rule on a fixed grid
// of 100 sub-intervals (50 double intervals), without refinement or error
// estimate.

#include <cstdint>

#include "calc/RealFunction.h"

namespace korvelan {

inline constexpr int kSimpsonDoubleIntervals = 50;
// f(a), the 100 grid points and f(b).
inline constexpr int kSimpsonEvaluations = 2 * kSimpsonDoubleIntervals + 2;

// The weights 1, 4, 2, 4, ..., 2, 4, 1 over a + k h, h = (b - a) / 100, the
// abscissae reached by adding h repeatedly: the last grid point gets weight 2
// and f(b) is then subtracted once. A failed evaluation ends the sum after
// the double interval in which it happened (f(b) is then not evaluated) and
// `status` is its error number; a value or a result that a 6-byte real
// cannot hold gives the evaluator's overflow. The result is meaningful only when
// `status` is 0. The caller checks a < b.
double SimpsonIntegral(const RealFunction& f, double a, double b, int16_t& status);

}  // namespace korvelan
