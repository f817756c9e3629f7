#include "fit/CurveSlope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace korvelan {

namespace {
constexpr double kStepShare = 1e-3;
// u +- 2h must differ from u by many units in its last place.
constexpr double kLeastRelativeStep = 1e-5;
}  // namespace

double SlopeStep(std::span<const double> xs) {
  if (xs.empty()) return kStepShare;
  const auto [low, high] = std::minmax_element(xs.begin(), xs.end());
  const double range = *high - *low;
  if (std::isfinite(range) && range > 0) return kStepShare * range;
  const double size = std::max(std::fabs(*low), std::fabs(*high));
  return std::isfinite(size) && size > 0 ? kStepShare * size : kStepShare;
}

bool CurveSlope(const CurveModel& model, std::span<const double> p, double u, double h,
                double& slope) {
  h = std::max(h, kLeastRelativeStep * std::fabs(u));
  // The steps as they are represented around u.
  const std::array<double, 4> xs = {u - 2 * h, u - h, u + h, u + 2 * h};
  std::array<double, 4> f{};
  int16_t error = 0;
  if (model.Evaluate(xs, p, f, {}, {}, error) < xs.size() || error != 0) return false;
  const double h1 = (xs[2] - xs[1]) / 2, h2 = (xs[3] - xs[0]) / 4;
  // Richardson's combination of the differences over h and 2h.
  const double d1 = (f[2] - f[1]) / (2 * h1), d2 = (f[3] - f[0]) / (4 * h2);
  slope = (4 * d1 - d2) / 3;
  return std::isfinite(slope);
}

}  // namespace korvelan
