#pragma once
// ceres::Solver for the fits the normal equations do not take: bounds, a
// robust loss. The only place of the plain fit that names Ceres' solver.

#include <vector>

#include "fit/CurveFitProblem.h"
#include "fit/CurveResiduals.h"
#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan {

// The fit of `residuals` by ceres::Solver from `parameters` (the result
// out): dense QR, or Ceres' normal equations beyond 30000 points, the
// points split into blocks evaluated over all cores. A trial
// point is evaluated by value alone, unless `trial_derivatives` asks that a
// derivative without value refuses it too.
TrustRegionSummary SolveFull(const CurveFitProblem& problem, const CurveResiduals& residuals,
                             std::vector<double>& parameters, const TrustRegionOptions& options,
                             bool trial_derivatives);

// Ceres projects a step that leaves the box back onto it, so that a fit
// with a coefficient pressed on its bound crawls along it and ends on a
// tiny relative change short of the minimum of the others. Those at a bound
// are then held there and the others fitted again; the result is kept when
// its sum of squares is no larger.
void PolishAtBounds(const CurveFitProblem& problem, const CurveResiduals& residuals,
                    std::vector<double>& parameters, const TrustRegionOptions& options,
                    TrustRegionSummary& summary);

}  // namespace korvelan
