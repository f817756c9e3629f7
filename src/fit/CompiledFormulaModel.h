#pragma once
// F as the program fits it: the compiled FormulaText run by the evaluator.

#include "fit/FitModel.h"

namespace korvelan {

class CompiledFormulaModel : public FitModel {
 public:
  double Evaluate(double x, const double* coefficients, int16_t& error) const override;
};

}  // namespace korvelan
