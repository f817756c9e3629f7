#pragma once
// LISSAGE: the smoothing curve through the point table, shown in the graph
// viewer in place of F. The point table itself is not changed.

#include <cstdint>

namespace korvelan {

// Builds the curve from the point table and, when it could be built, opens
// the graph viewer on it; otherwise says why and waits. PlotFunctionMode is
// 0 only while that viewer runs, so later plots show F again.
void SmoothCommand();

}  // namespace korvelan
