#include "fit/FitProblem.h"

#include <cmath>

#include "platform/Real6.h"

namespace korvelan {

AdjustedSet AdjustedFromFixed(const std::array<int16_t, kMaxCoefficients + 1>& fixed,
                              int16_t count) {
  AdjustedSet adjusted;
  const int16_t last = count < kMaxCoefficients ? count : kMaxCoefficients;
  for (int16_t k = 1; k <= last; ++k)
    if (fixed[static_cast<size_t>(k)] == 0) adjusted.number[static_cast<size_t>(adjusted.m++)] = k;
  return adjusted;
}

bool ValidAdjustedSet(const AdjustedSet& adjusted) {
  if (adjusted.m < 0 || adjusted.m > kMaxCoefficients) return false;
  for (int k = 0; k < adjusted.m; ++k)
    if (adjusted[k] < 1 || adjusted[k] > kMaxCoefficients) return false;
  return true;
}

double DifferenceStep(double c) {
  const double h = std::abs(1e-5 * c);
  return h < 1e-7 ? 1e-7 : h;
}

double CoefficientDerivative(const FitModel& model, CoefficientBlock& coefficients, int16_t j,
                             double x, int16_t& error) {
  const double c0 = coefficients[j];
  const double h = DifferenceStep(c0);

  coefficients[j] = c0 + h;
  const double f_plus = model.Evaluate(x, &coefficients[1], error);
  if (EvaluationFailed(error)) {
    coefficients[j] = c0;
    return 0;
  }
  coefficients[j] = c0 - h;
  const double f_minus = model.Evaluate(x, &coefficients[1], error);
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
    if (!WithinReal6Range(coefficients[static_cast<size_t>(adjusted[k])]))
      status = EngineStatus(fitstatus::kOverflow);
}

}  // namespace korvelan
