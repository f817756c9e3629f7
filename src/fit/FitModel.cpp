#include "fit/FitModel.h"

namespace korvelan {

void FitModel::EvaluateAll(std::span<const double> xs, const double* coefficients,
                           std::span<double> out, size_t& first_error_index, int16_t& error) const {
  EvaluateEach(xs, out, first_error_index, error,
               [&](double x, int16_t& e) { return Evaluate(x, coefficients, e); });
}

}  // namespace korvelan
