#include "fit/InformationCriteria.h"

#include <cmath>

namespace korvelan {

InformationCriteria ComputeInformationCriteria(int points, int adjusted, double sum_of_squares,
                                               double sum_log_weights) {
  InformationCriteria c;
  if (points < 1 || !(sum_of_squares > 0) || !std::isfinite(sum_of_squares)) return c;
  const double n = points, k = adjusted;
  const double fit_term = n * std::log(sum_of_squares / n);
  c.aic = fit_term + 2 * k;
  c.bic = fit_term + k * std::log(n);
  constexpr double kTwoPi = 6.28318530717958647692;
  c.loglik = -n / 2 * (std::log(kTwoPi * sum_of_squares / n) + 1) + sum_log_weights / 2;
  const double spare = n - k - 1;
  if (spare > 0) {
    c.has_aicc = true;
    c.aicc = c.aic + 2 * k * (k + 1) / spare;
  }
  c.available = std::isfinite(c.aic) && std::isfinite(c.bic) && std::isfinite(c.loglik);
  return c;
}

double SumLogWeights(const CurveFitProblem& problem) {
  double sum = 0;
  for (const CurveSet& set : problem.sets)
    for (double sigma : set.points.sigma) sum -= 2 * std::log(sigma);
  return sum;
}

}  // namespace korvelan
