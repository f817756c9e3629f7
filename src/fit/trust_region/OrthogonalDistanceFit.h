#pragma once
// Errors in x (orthogonal distance regression): the coefficients and one
// shift d_i of each x that minimise
//   sum_i (y_i - F(x_i + d_i))^2 / sy_i^2 + d_i^2 / sx_i^2
// through ceres::Solver, each shift a parameter block of its own eliminated
// by the Schur complement, so that the work stays linear in the number of
// points. dF/dx is taken by differences (fit/CurveSlope.h).

#include <span>
#include <vector>

#include "fit/CurveFitProblem.h"
#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan {

// One set of points (sy its sigma, empty for 1) with sx per point (empty
// for 1). The problem's first set is fitted; a problem of several sets is
// refused (kSingular).
struct OrthogonalDistanceProblem {
  CurveFitProblem curve;
  std::span<const double> sigma_x{};
};

struct OrthogonalDistanceSummary : TrustRegionSummary {
  std::vector<double> shift;  // d_i per point at the result (0 on a fatal status)
};

// Adjusts `parameters` (the start in, the result out; the shifts start at 0).
// The statuses are those of TrustRegionFit; on a fatal one the parameters are
// those of the start.
OrthogonalDistanceSummary OrthogonalDistanceFit(const OrthogonalDistanceProblem& problem,
                                                std::vector<double>& parameters,
                                                const TrustRegionOptions& options);

}  // namespace korvelan
