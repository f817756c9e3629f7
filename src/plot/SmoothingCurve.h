#pragma once
// The smoothing curve through the point table: the points sorted by
// abscissa are its knots, and on each interval between neighbouring knots it
// is a quadratic in the absolute abscissa x. The first and the last interval
// follow the parabola through their three nearest points; every inner
// interval takes the mean of the two parabolas that cover it. Both pass
// through the interval's end points, so the curve goes through every point
// and is continuous (its slope may jump at a knot).

#include <array>
#include <cstdint>

#include "limits/Limits.h"

namespace korvelan {

// Entries 1..N (knots) and 1..N-1 (intervals, interval k from knot k to
// knot k+1) of the last smoothing; the rest keep what an earlier one left.
struct SmoothingCurve {
  std::array<double, kMaxPoints + 1> SmoothKnots{};      // increasing
  std::array<double, kMaxPoints + 1> SmoothQuadratic{};  // coefficient of x^2
  std::array<double, kMaxPoints + 1> SmoothLinear{};     // coefficient of x
  std::array<double, kMaxPoints + 1> SmoothConstant{};
};

// The curve of the last smoothing, kept until the plot that uses it.
SmoothingCurve& TheSmoothingCurve();

// What SmoothPoints found; the curve is changed only when it is built.
namespace smooth_status {
inline constexpr int16_t kBuilt = 0;
inline constexpr int16_t kTooFewPoints = 1;    // fewer than 3 points
inline constexpr int16_t kEqualAbscissae = 2;  // two points share an abscissa
// Abscissae so close together that a parabola's determinant vanishes in the
// arithmetic, or a coefficient is not finite.
inline constexpr int16_t kPointsTooClose = 3;
}  // namespace smooth_status

// EvaluateSmoothing's errors (0: the value is usable).
inline constexpr int16_t kSmoothingOutsideKnots = 21;
inline constexpr int16_t kSmoothingNoFiniteValue = 22;

// Builds the curve through the first `count` points of `x`, `y` (1-based,
// copied and sorted, the tables themselves untouched). A count above the
// table's 100 entries is taken as 100. Returns a smooth_status.
int16_t SmoothPoints(const std::array<double, kMaxPoints + 1>& x,
                     const std::array<double, kMaxPoints + 1>& y, int16_t count,
                     SmoothingCurve& curve);

// The curve built from `count` points at t. Outside [first knot, last knot]
// the curve has no value: error kSmoothingOutsideKnots. At a knot shared by
// two intervals the left one gives the value.
double EvaluateSmoothing(const SmoothingCurve& curve, int16_t count, double t, int16_t& error);

}  // namespace korvelan
