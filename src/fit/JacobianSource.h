#pragma once
// Where the statistics of a fit take the Jacobian of F from: F at x and its
// partial derivatives with respect to the coefficients. The compiled formula
// gives exact ones (CompiledFormulaModel); a model without them is
// differentiated by the engines' central differences.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fit/FitProblem.h"
#include "formula/ColumnEvaluation.h"
#include "formula/FormulaGradient.h"

namespace korvelan {

class JacobianSource {
 public:
  virtual ~JacobianSource() = default;
  // F at x for the block A..F and its partials dF/d(coefficient k) for the
  // k named in `wanted` (bits 1..6 of a PartialMask); the others may be 0.
  // error as EvaluateFormulaGradient gives it: 0, the evaluator's number, or
  // kDerivativeUndefined.
  virtual FormulaGradient Gradient(double x, const double* coefficients, PartialMask wanted,
                                   int16_t& error) const = 0;
  // Gradient at every x of xs, as EvaluateGradientColumn gives it: values[i]
  // and partials.column[k][i] for the coefficients k it names (the column of
  // X, [0], stays unwritten) up to first_error_index, the first point where
  // Gradient's error is not 0 (error is then that number), or xs.size() and
  // 0. This one calls Gradient point by point.
  virtual void GradientColumn(std::span<const double> xs, const double* coefficients,
                              const PartialColumns& partials, std::span<double> values,
                              size_t& first_error_index, int16_t& error) const;
};

// Central differences of a model (step max(|1e-5 c|, 1e-7), as the engines
// take them), for a model that has no exact derivatives.
class DifferenceJacobian : public JacobianSource {
 public:
  explicit DifferenceJacobian(const FitModel& model) : model_(model) {}
  FormulaGradient Gradient(double x, const double* coefficients, PartialMask wanted,
                           int16_t& error) const override;

 private:
  const FitModel& model_;
};

}  // namespace korvelan
