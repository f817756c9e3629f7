#include "calc/RealFunction.h"

#include <cmath>

#include "formula/Evaluator.h"
#include "platform/Real6.h"
#include "state/AppState.h"

namespace korvelan {

RealFunction CurrentFunction() {
  return [](double x, int16_t& status) {
    return EvaluateFormula(0, x, &App().Coefficients[1], status);
  };
}

bool IsStorableResult(double value) {
  return std::isfinite(value) && FitsReal6(value);
}

}  // namespace korvelan
