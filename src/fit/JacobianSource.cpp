/*
 * Turns a model into values and coefficient partials by calling the virtual Gradient at one
 * abscissa after another, and supplies a Gradient for models without exact derivatives, which
 * differences the model once for each wanted coefficient.
 */
#include "fit/JacobianSource.h"

namespace korvelan {

void JacobianSource::GradientColumn(std::span<const double> xs, const double* coefficients,
                                    const PartialColumns& partials, std::span<double> values,
                                    size_t& first_error_index, int16_t& error) const {
  // With the X bit cleared, Gradient is not asked for a partial that the loop from k = 1 would not
  // store.
  const PartialMask wanted = static_cast<PartialMask>(partials.Wanted() & ~kPartialX);
  error = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const FormulaGradient g = Gradient(xs[i], coefficients, wanted, error);
    if (error != 0) {
      first_error_index = i;
      return;
    }
    values[i] = g.value;
    for (int k = 1; k <= kMaxCoefficients; ++k)
      if (partials.column[static_cast<size_t>(k)] != nullptr)
        partials.column[static_cast<size_t>(k)][i] = g.coefficient[static_cast<size_t>(k)];
  }
  first_error_index = xs.size();
}

FormulaGradient DifferenceJacobian::Gradient(double x, const double* coefficients,
                                             PartialMask wanted, int16_t& error) const {
  FormulaGradient g;
  CoefficientBlock block{};
  // The caller's array starts at 0 and the block at 1, so coefficients[0] goes to block[1] and
  // block[0] stays 0.
  for (int k = 1; k <= kMaxCoefficients; ++k) block[k] = coefficients[k - 1];
  g.value = model_.Evaluate(x, &block[1], error);
  if (EvaluationFailed(error)) return {};
  for (int k = 1; k <= kMaxCoefficients; ++k) {
    if ((wanted & CoefficientPartial(k)) == 0) continue;
    g.coefficient[k] = CoefficientDerivative(model_, block, static_cast<int16_t>(k), x, error);
    if (EvaluationFailed(error)) return {};
  }
  // A number that EvaluationFailed lets pass is cleared, because GradientColumn stops at any
  // nonzero error.
  error = 0;
  return g;
}

}  // namespace korvelan
