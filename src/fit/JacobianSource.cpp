#include "fit/JacobianSource.h"

namespace korvelan {

FormulaGradient DifferenceJacobian::Gradient(double x, const double* coefficients,
                                             PartialMask wanted, int16_t& error) const {
  FormulaGradient g;
  CoefficientBlock block{};
  for (int k = 1; k <= kMaxCoefficients; ++k) block[k] = coefficients[k - 1];
  g.value = model_.Evaluate(x, &block[1], error);
  if (EvaluationFailed(error)) return {};
  for (int k = 1; k <= kMaxCoefficients; ++k) {
    if ((wanted & CoefficientPartial(k)) == 0) continue;
    g.coefficient[k] = CoefficientDerivative(model_, block, static_cast<int16_t>(k), x, error);
    if (EvaluationFailed(error)) return {};
  }
  error = 0;
  return g;
}

}  // namespace korvelan
