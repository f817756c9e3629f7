#include "calc/RealFunction.h"

#include "formula/Evaluator.h"
#include "state/AppState.h"

namespace korvelan {

RealFunction CurrentFunction() {
  return [](double x, int16_t& status) {
    return EvaluateFormula(TheCompiledFormula(), 0, x, &App().Coefficients[1], status);
  };
}

}  // namespace korvelan
