#pragma once
// F as the program fits it: a compiled formula run by the evaluator, with
// the exact partial derivatives of its gradient evaluation. The commands
// give it the program's one formula, TheCompiledFormula().

#include "fit/FitModel.h"
#include "fit/JacobianSource.h"

namespace korvelan {

struct CompiledFormula;

class CompiledFormulaModel : public FitModel, public JacobianSource {
 public:
  // The formula outlives the model and is not recompiled while it is used.
  explicit CompiledFormulaModel(const CompiledFormula& formula) : formula_(formula) {}
  double Evaluate(double x, const double* coefficients, int16_t& error) const override;
  // The column evaluation: every point in one pass of the steps.
  void EvaluateAll(std::span<const double> xs, const double* coefficients, std::span<double> out,
                   size_t& first_error_index, int16_t& error) const override;
  FormulaGradient Gradient(double x, const double* coefficients, PartialMask wanted,
                           int16_t& error) const override;
  void GradientColumn(std::span<const double> xs, const double* coefficients,
                      const PartialColumns& partials, std::span<double> values,
                      size_t& first_error_index, int16_t& error) const override;

 private:
  const CompiledFormula& formula_;
};

}  // namespace korvelan
