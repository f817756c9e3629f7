#pragma once
// What a fit works on, for every engine of fit/: the points (with their
// standard deviations when weighted), the adjusted coefficients and the
// bounds a coefficient may be held within.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "fit/FitModel.h"

namespace korvelan {

// The points of a fit; sigma is empty (unweighted) or one standard
// deviation of y per point.
struct WeightedPoints {
  std::span<const double> x, y, sigma;
  size_t size() const { return x.size(); }
};

// The adjusted coefficients: 1-based indices index[0..m).
struct AdjustedSet {
  std::array<int, kMaxCoefficients> index{};
  int m = 0;
};

// The interval a coefficient is held within; an absent side is open.
struct Bound {
  std::optional<double> lower, upper;
};

}  // namespace korvelan
