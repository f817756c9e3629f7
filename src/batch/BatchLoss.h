#pragma once
// --loss KIND[:SCALE] for tr: the robust losses of the engine
// (fit/trust_region/RobustLoss.h, scipy's least_squares conventions). The
// standard errors under a robust loss are those of the least squares
// reweighted by rho'(z) at the result (sigma_i / sqrt(rho'(z_i))): the
// covariance from the loss-weighted Jacobian, whose sum of squares has the
// robust cost's gradient there.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchExit.h"
#include "fit/CurveFitProblem.h"
#include "fit/trust_region/RobustLoss.h"

namespace korvelan::batch {

// "huber", "cauchy:0.5" ...; kExitBadOption for an unknown kind or a scale
// that is not a finite number above 0.
BatchError ParseLoss(std::string_view text, RobustLoss& loss);

// The problem with each point's sigma divided by sqrt(rho'(z)) at
// `parameters`; the problem itself for the linear loss.
class LossWeightedProblem {
 public:
  LossWeightedProblem(const CurveFitProblem& problem, std::span<const double> parameters,
                      const RobustLoss& loss);
  const CurveFitProblem& problem() const { return weighted_ ? *weighted_ : original_; }

 private:
  const CurveFitProblem& original_;
  std::vector<std::vector<double>> sigma_;
  std::vector<CurveSet> sets_;
  std::optional<CurveFitProblem> weighted_;
};

// The note that says what the figures are under a robust loss.
std::string LossNote(const RobustLoss& loss);

}  // namespace korvelan::batch
