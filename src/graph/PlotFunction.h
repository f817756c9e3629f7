#pragma once
// The function a plot draws: F with the current coefficients, or the
// smoothing curve through the points when the smoother asked for it.

#include <cstdint>

namespace korvelan {

// PlotFunctionMode 1: F(x) with the current Coefficients; 0: the smoothing
// curve at x. The value is usable only when `error` comes back 0.
double EvaluatePlotFunction(double x, int16_t& error);

// Stands in for the smoothing curve's evaluation until the smoother is
// built: every x is an error, so a smoothing plot shows no curve.
inline constexpr int16_t kSmoothingNotBuilt = 1;
double EvaluateSmoothingNotBuilt(double x, int16_t& error);

}  // namespace korvelan
