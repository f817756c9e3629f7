#include "fit/ProgramFormulaCurve.h"

#include <algorithm>

#include "fit/FitModel.h"
#include "formula/ColumnEvaluation.h"

namespace korvelan {

ProgramFormulaCurve::ProgramFormulaCurve(const CompiledFormula& formula, size_t count)
    : formula_(formula), count_(std::min(count, static_cast<size_t>(kMaxCoefficients))) {}

size_t ProgramFormulaCurve::Evaluate(std::span<const double> xs, std::span<const double> p,
                                     std::span<double> values, std::span<const size_t> columns,
                                     std::span<double> jacobian, int16_t& error) const {
  // The evaluator reads the whole block A..F; those beyond count are 0.
  CoefficientBlock block{};
  std::copy_n(p.begin(), std::min(p.size(), count_), block.begin());
  size_t first_error = xs.size();
  error = 0;
  if (columns.empty()) {
    EvaluateColumn(formula_, xs, block.data(), values, first_error, error);
    return first_error;
  }
  const size_t n = xs.size();
  PartialColumns partials;
  for (size_t c = 0; c < columns.size(); ++c)
    partials.column[FormulaPartial(columns[c])] = jacobian.data() + c * n;
  EvaluateGradientColumn(formula_, xs, block.data(), partials, values, first_error, error);
  return first_error;
}

}  // namespace korvelan
