#include "fit/WideFormulaModel.h"

#include <vector>

#include "formula/ColumnEvaluation.h"

namespace korvelan {

size_t WideFormulaModel::Evaluate(std::span<const double> xs, std::span<const double> p,
                                  std::span<double> values, std::span<const size_t> columns,
                                  std::span<double> jacobian, int16_t& error) const {
  const size_t n = xs.size();
  const WideColumnJacobian partials{columns, jacobian, n};
  size_t first_error_index = n;
  EvaluateWideColumn(formula_, xs, p, partials, values, first_error_index, error);
  return first_error_index;
}

}  // namespace korvelan
