#include "fit/FitProblem.h"

#include <algorithm>
#include <cmath>

#include "platform/Real6.h"

namespace korvelan {

AdjustedSet AdjustedFromFixed(const std::array<int16_t, kMaxCoefficients + 1>& fixed,
                              int16_t count) {
  AdjustedSet adjusted;
  const size_t last = static_cast<size_t>(std::clamp<int16_t>(count, 0, kMaxCoefficients));
  for (size_t k = 0; k < last; ++k)
    if (fixed[k + 1] == 0) adjusted.index[static_cast<size_t>(adjusted.m++)] = k;
  return adjusted;
}

bool ValidAdjustedSet(const AdjustedSet& adjusted) {
  if (adjusted.m < 0 || adjusted.m > kMaxCoefficients) return false;
  for (int k = 0; k < adjusted.m; ++k)
    if (adjusted[k] >= static_cast<size_t>(kMaxCoefficients)) return false;
  return true;
}

double DifferenceStep(double c) {
  const double h = std::abs(1e-5 * c);
  return h < 1e-7 ? 1e-7 : h;
}

double CoefficientDerivative(const FitModel& model, CoefficientBlock& coefficients, size_t j,
                             double x, int16_t& error) {
  const double c0 = coefficients[j];
  const double h = DifferenceStep(c0);

  coefficients[j] = c0 + h;
  const double f_plus = model.Evaluate(x, coefficients.data(), error);
  if (EvaluationFailed(error)) {
    coefficients[j] = c0;
    return 0;
  }
  coefficients[j] = c0 - h;
  const double f_minus = model.Evaluate(x, coefficients.data(), error);
  coefficients[j] = c0;
  if (EvaluationFailed(error)) return 0;
  return (f_plus - f_minus) * 0.5 / h;
}

FitSummary BeginEngineRun(const FitProblem& problem, double distance) {
  FitSummary summary;
  summary.distance = distance;
  summary.status = EngineStatus(ValidAdjustedSet(problem.adjusted) ? fitstatus::kConverged
                                                                   : fitstatus::kSingular);
  return summary;
}

double SumOfSquaredOrdinates(FitPoints points) {
  double sum = 0;
  for (size_t i = 0; i < points.size(); ++i) sum += points.y[i] * points.y[i];
  return sum;
}

void SealEngineResult(const CoefficientBlock& coefficients, const AdjustedSet& adjusted,
                      FitSummary& summary) {
  double& distance = summary.distance;
  FitStatus& status = summary.status;
  if (!std::isfinite(distance)) {
    distance = 0;
    if (IsUsable(status)) status = EngineStatus(fitstatus::kOverflow);
  }
  if (!IsUsable(status)) return;
  for (int k = 0; k < adjusted.m; ++k)
    if (!WithinReal6Range(coefficients[adjusted[k]])) status = EngineStatus(fitstatus::kOverflow);
}

}  // namespace korvelan
