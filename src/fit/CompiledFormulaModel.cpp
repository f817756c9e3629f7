#include "fit/CompiledFormulaModel.h"

#include "formula/Evaluator.h"

namespace korvelan {

double CompiledFormulaModel::Evaluate(double x, const double* coefficients, int16_t& error) const {
  return EvaluateFormula(0, x, coefficients, error);
}

FormulaGradient CompiledFormulaModel::Gradient(double x, const double* coefficients,
                                               PartialMask wanted, int16_t& error) const {
  return EvaluateFormulaGradient(0, x, coefficients, wanted, error);
}

}  // namespace korvelan
