#include "fit/JacobianSource.h"

#include <algorithm>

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
  std::copy_n(coefficients, block.size(), block.begin());
  g.value = model_.Evaluate(x, block.data(), error);
  if (EvaluationFailed(error)) return {};
  for (size_t k = 0; k < block.size(); ++k) {
    const size_t partial = FormulaPartial(k);
    if ((wanted & CoefficientPartial(static_cast<int>(partial))) == 0) continue;
    g.coefficient[partial] = CoefficientDerivative(model_, block, k, x, error);
    if (EvaluationFailed(error)) return {};
  }
  error = 0;
  return g;
}

}  // namespace korvelan
