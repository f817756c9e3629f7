#include "plot/PlotInput.h"

#include <algorithm>

#include "state/AppState.h"

namespace korvelan {

PlotInput PlotInputOf(const AppState& app) {
  const size_t coefficients =
      static_cast<size_t>(std::clamp<int>(app.CoefficientCount, 0, kMaxCoefficients));
  const size_t points = static_cast<size_t>(std::clamp<int>(app.PointCount, 0, kMaxPoints));
  PlotInput input;
  input.formula_text = app.FormulaText;
  input.has_function = app.FunctionMissing == 0;
  input.has_coefficients = app.CoefficientsMissing == 0;
  input.fit_accepted = app.FitState == fit_state::kAccepted;
  input.plot_function_mode = app.PlotFunctionMode;
  input.coefficients = std::span(app.Coefficients).subspan(1, coefficients);
  input.point_x = std::span(app.PointX).subspan(1, points);
  input.point_y = std::span(app.PointY).subspan(1, points);
  input.fit_distance = app.FitDistance;
  input.exponent_display = app.ExponentDisplay;
  return input;
}

}  // namespace korvelan
