#include "fit/CompiledFormulaModel.h"

#include "formula/Evaluator.h"

namespace korvelan {

double CompiledFormulaModel::Evaluate(double x, const double* coefficients, int16_t& error) const {
  return EvaluateFormula(0, x, coefficients, error);
}

void CompiledFormulaModel::EvaluateAll(std::span<const double> xs, const double* coefficients,
                                       std::span<double> out, size_t& first_error_index,
                                       int16_t& error) const {
  EvaluateEach(xs, out, first_error_index, error, [coefficients](double x, int16_t& e) {
    return EvaluateFormula(0, x, coefficients, e);
  });
}

FormulaGradient CompiledFormulaModel::Gradient(double x, const double* coefficients,
                                               PartialMask wanted, int16_t& error) const {
  return EvaluateFormulaGradient(0, x, coefficients, wanted, error);
}

}  // namespace korvelan
