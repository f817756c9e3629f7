#include "fit/trust_region/ProfileRefit.h"

#include <cmath>
#include <vector>

#include "fit/trust_region/OrthogonalDistanceFit.h"

namespace korvelan {

namespace {

// The orthogonal distance objective of the problem's first set at the
// parameters and shifts; the evaluator's number where F has no value.
int16_t DistanceSumOfSquares(const CurveFitProblem& problem, std::span<const double> sigma_x,
                             std::span<const double> shifts, std::span<const double> parameters,
                             double& sum) {
  sum = 0;
  const FitPoints& points = problem.sets[0].points;
  const std::vector<size_t> map = CoefficientMap(problem, 0);
  std::vector<double> coefficients(map.size());
  for (size_t c = 0; c < map.size(); ++c) coefficients[c] = parameters[map[c]];
  const size_t n = points.size();
  std::vector<double> xs(n), values(n);
  for (size_t i = 0; i < n; ++i) xs[i] = points.x[i] + (i < shifts.size() ? shifts[i] : 0);
  int16_t error = 0;
  problem.model.Evaluate(xs, coefficients, values, {}, {}, error);
  if (error != 0) return error;
  for (size_t i = 0; i < n; ++i) {
    const double sy = points.sigma.empty() ? 1 : points.sigma[i];
    const double sx = sigma_x.empty() ? 1 : sigma_x[i];
    const double d = i < shifts.size() ? shifts[i] : 0;
    const double r = (points.y[i] - values[i]) / sy;
    sum += r * r + (d / sx) * (d / sx);
  }
  return 0;
}

}  // namespace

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

ProfileRefit OrthogonalDistanceProfileRefit(std::span<const double> sigma_x,
                                            const TrustRegionOptions& options) {
  return [sigma_x, options](const CurveFitProblem& problem, std::vector<double>& parameters) {
    ProfileRefitResult result;
    const OrthogonalDistanceSummary s =
        OrthogonalDistanceFit(OrthogonalDistanceProblem{problem, sigma_x}, parameters, options);
    result.status = s.status;
    if (!IsUsable(result.status)) return result;
    const int16_t error =
        DistanceSumOfSquares(problem, sigma_x, s.shift, parameters, result.sum_of_squares);
    if (error != 0) result.status = EvaluationStatus(error);
    return result;
  };
}

}  // namespace korvelan
