#pragma once
// F as the program fits it: the compiled FormulaText run by the evaluator,
// with the exact partial derivatives of its gradient evaluation.

#include "fit/FitModel.h"
#include "fit/JacobianSource.h"

namespace korvelan {

class CompiledFormulaModel : public FitModel, public JacobianSource {
 public:
  double Evaluate(double x, const double* coefficients, int16_t& error) const override;
  // The column evaluation: every point in one pass of the steps.
  void EvaluateAll(std::span<const double> xs, const double* coefficients, std::span<double> out,
                   size_t& first_error_index, int16_t& error) const override;
  FormulaGradient Gradient(double x, const double* coefficients, PartialMask wanted,
                           int16_t& error) const override;
  void GradientColumn(std::span<const double> xs, const double* coefficients,
                      const PartialColumns& partials, std::span<double> values,
                      size_t& first_error_index, int16_t& error) const override;
};

}  // namespace korvelan
