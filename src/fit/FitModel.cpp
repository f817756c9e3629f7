/*
 * Helpers that both ends of an engine run and its derivative step rely on. BeginEngineRun turns a
 * bad adjusted list into a fatal status at the start, and SealEngineResult checks the finished
 * run. In between, CoefficientDerivative perturbs the working block in place. Blocks are 1-based,
 * while Evaluate takes a pointer to coefficient A, hence &coefficients[1].
 */
#include "fit/FitModel.h"

#include <cmath>

#include "platform/Real6.h"

namespace korvelan {

void FitModel::EvaluateAll(std::span<const double> xs, const double* coefficients,
                           std::span<double> out, size_t& first_error_index, int16_t& error) const {
  EvaluateEach(xs, out, first_error_index, error,
               [&](double x, int16_t& e) { return Evaluate(x, coefficients, e); });
}

double DifferenceStep(double c) {
  const double h = std::abs(1e-5 * c);
  // The floor keeps the divisor above zero when c is 0: c = 2 gives 2e-5, but c = 0.001 gives
  // 1e-8, raised to 1e-7.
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
  // Put back before the error test, so that both exits leave the block as it came.
  coefficients[j] = c0;
  if (EvaluationFailed(error)) return 0;
  return (f_plus - f_minus) * 0.5 / h;
}

bool ValidAdjustedList(const AdjustedList& adjusted, int16_t m) {
  if (m < 0 || m > kMaxCoefficients) return false;
  for (int k = 1; k <= m; ++k)
    if (adjusted[k] < 1 || adjusted[k] > kMaxCoefficients) return false;
  return true;
}

EngineSummary BeginEngineRun(const EngineOptions& options, double distance) {
  EngineSummary summary;
  summary.distance = distance;
  summary.status = ValidAdjustedList(options.adjusted, options.adjusted_count)
                       ? fitstatus::kConverged
                       : fitstatus::kSingular;
  return summary;
}

double SumOfSquaredOrdinates(FitPoints points) {
  double sum = 0;
  for (size_t i = 0; i < points.size(); ++i) sum += points.y[i] * points.y[i];
  return sum;
}

void SealEngineResult(const CoefficientBlock& coefficients, const EngineOptions& options,
                      EngineSummary& summary) {
  double& distance = summary.distance;
  int16_t& status = summary.status;
  const bool usable = status == fitstatus::kConverged || status == fitstatus::kDoubtful;
  if (!std::isfinite(distance)) {
    distance = 0;
    if (usable) status = fitstatus::kOverflow;
  }
  // Status is read again because it may just have become an overflow. A run refused for its
  // adjusted list leaves here too, before those indices are used below.
  if (status != fitstatus::kConverged && status != fitstatus::kDoubtful) return;
  for (int k = 1; k <= options.adjusted_count; ++k)
    if (!WithinReal6Range(coefficients[options.adjusted[k]])) status = fitstatus::kOverflow;
}

}  // namespace korvelan
