#pragma once
// LISSAGE: the smoothing curve through the point table, shown in the graph
// viewer in place of F. The point table itself is not changed.

#include <cstdint>

namespace korvelan {

// Builds the curve from the point table and, when it could be built, opens
// the graph viewer on it; otherwise says why and waits. PlotFunctionMode is
// 0 only while that viewer runs, so later plots show F again.
void SmoothCommand();

// What a plot in smoothing mode draws: the last smoothing curve at x, over
// the current PointCount knots (error 0 when the value is usable).
double EvaluateLastSmoothing(double x, int16_t& error);

}  // namespace korvelan
