#include "batch/FormulaResiduals.h"

#include "formula/Evaluator.h"
#include "formula/FormulaGradient.h"

namespace korvelan::batch {

int16_t EvaluateResiduals(const WeightedPoints& points, const CoefficientBlock& coefficients,
                          const AdjustedSet& adjusted, size_t begin, size_t end, double* residuals,
                          double* jacobian, size_t stride) {
  const bool weighted = !points.sigma.empty();
  // The value alone when no Jacobian is asked (the evaluator's own value, the
  // same bits as the gradient's). Only the adjusted coefficients' partials: a fixed one may have
  // none.
  PartialMask wanted = 0;
  for (int j = 0; j < adjusted.m; ++j)
    wanted |= CoefficientPartial(adjusted.index[static_cast<size_t>(j)]);
  for (size_t i = begin; i < end; ++i) {
    const double w = weighted ? 1.0 / points.sigma[i] : 1.0;
    int16_t error = 0;
    if (jacobian == nullptr) {
      const double value = EvaluateFormula(0, points.x[i], &coefficients[1], error);
      if (error != 0) return error;
      residuals[i - begin] = (value - points.y[i]) * w;
      continue;
    }
    const FormulaGradient g =
        EvaluateFormulaGradient(0, points.x[i], &coefficients[1], wanted, error);
    if (error != 0) return error;
    residuals[i - begin] = (g.value - points.y[i]) * w;
    for (int j = 0; j < adjusted.m; ++j)
      jacobian[static_cast<size_t>(j) * stride + (i - begin)] =
          g.coefficient[static_cast<size_t>(adjusted.index[static_cast<size_t>(j)])] * w;
  }
  return 0;
}

}  // namespace korvelan::batch
