#include "fit/trust_region/ProfileRefit.h"

namespace korvelan {

ProfileRefit TrustRegionProfileRefit(const TrustRegionOptions& options) {
  return [options](const CurveFitProblem& problem, std::vector<double>& parameters) {
    ProfileRefitResult result;
    result.status = TrustRegionFit(problem, parameters, options).status;
    if (!IsUsable(result.status)) return result;
    const int16_t error = WeightedSumOfSquares(problem, parameters, result.sum_of_squares);
    if (error != 0) result.status = EvaluationStatus(error);
    return result;
  };
}

}  // namespace korvelan
