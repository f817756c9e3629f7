#pragma once
// The function a plot draws: F with the current coefficients, or the
// smoothing curve through the points when the smoother asked for it.

#include <cstdint>

namespace korvelan {

// PlotFunctionMode 1: F(x) with the current Coefficients; 0: the smoothing
// curve at x. The value is usable only when `error` comes back 0.
double EvaluatePlotFunction(double x, int16_t& error);

// What a plot in smoothing mode draws: the last smoothing curve at x, over
// the current PointCount knots (error 0 when the value is usable).
double EvaluateLastSmoothing(double x, int16_t& error);

}  // namespace korvelan
