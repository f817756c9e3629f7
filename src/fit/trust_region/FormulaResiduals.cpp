#include "fit/trust_region/FormulaResiduals.h"

#include <algorithm>

#include "formula/ColumnEvaluation.h"

namespace korvelan {

int16_t EvaluateResiduals(const FitProblem& problem, const JacobianSource& partials,
                          const CoefficientBlock& coefficients, size_t begin, size_t end,
                          double* residuals, double* jacobian, size_t stride) {
  if (end <= begin) return 0;
  const FitPoints& points = problem.points;
  const AdjustedSet& adjusted = problem.adjusted;
  const size_t n = end - begin;
  const std::span<const double> xs = points.x.subspan(begin, n);
  // F goes straight into the residuals, its partials into the Jacobian's
  // columns; both are then made residuals in place. The value alone when no
  // Jacobian is asked (the evaluator's own value, the same bits as the
  // gradient's); with one, only the adjusted coefficients' partials: a fixed
  // one may have none.
  const std::span<double> values(residuals, n);
  size_t first_error = n;
  int16_t error = 0;
  if (jacobian == nullptr) {
    problem.model.EvaluateAll(xs, coefficients.data(), values, first_error, error);
  } else {
    PartialColumns columns;
    for (int j = 0; j < adjusted.m; ++j)
      columns.column[FormulaPartial(adjusted[j])] = jacobian + static_cast<size_t>(j) * stride;
    partials.GradientColumn(xs, coefficients.data(), columns, values, first_error, error);
    if (error != 0) return error;
    // A coefficient named twice has its partials in the column named last.
    for (int j = 0; j < adjusted.m; ++j) {
      const double* filled = columns.column[FormulaPartial(adjusted[j])];
      double* own = jacobian + static_cast<size_t>(j) * stride;
      if (filled != own) std::copy(filled, filled + n, own);
    }
  }
  if (error != 0) return error;
  const bool weighted = !points.sigma.empty();
  for (size_t k = 0; k < n; ++k) {
    const double w = weighted ? 1.0 / points.sigma[begin + k] : 1.0;
    residuals[k] = (residuals[k] - points.y[begin + k]) * w;
    if (jacobian == nullptr) continue;
    for (int j = 0; j < adjusted.m; ++j) jacobian[static_cast<size_t>(j) * stride + k] *= w;
  }
  return 0;
}

}  // namespace korvelan
