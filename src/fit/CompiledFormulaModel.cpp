#include "fit/CompiledFormulaModel.h"

#include "formula/ColumnEvaluation.h"
#include "formula/Evaluator.h"

namespace korvelan {

double CompiledFormulaModel::Evaluate(double x, const double* coefficients, int16_t& error) const {
  return EvaluateFormula(formula_, 0, x, coefficients, error);
}

void CompiledFormulaModel::EvaluateAll(std::span<const double> xs, const double* coefficients,
                                       std::span<double> out, size_t& first_error_index,
                                       int16_t& error) const {
  EvaluateColumn(formula_, xs, coefficients, out, first_error_index, error);
}

FormulaGradient CompiledFormulaModel::Gradient(double x, const double* coefficients,
                                               PartialMask wanted, int16_t& error) const {
  return EvaluateFormulaGradient(formula_, 0, x, coefficients, wanted, error);
}

void CompiledFormulaModel::GradientColumn(std::span<const double> xs, const double* coefficients,
                                          const PartialColumns& partials, std::span<double> values,
                                          size_t& first_error_index, int16_t& error) const {
  PartialColumns coefficients_only = partials;
  coefficients_only.column[0] = nullptr;
  EvaluateGradientColumn(formula_, xs, coefficients, coefficients_only, values, first_error_index,
                         error);
}

}  // namespace korvelan
