#pragma once
// The drawing of a plot on the graphics screen for a given scale: the frame
// with its graduations and grid crosses, the axis titles with their power of
// ten, the graduation labels, the point markers, the legend, the curve and
// the banner, in that order, in the default colour.

#include <cstdint>
#include <functional>
#include <string>

namespace korvelan {

class Graph;
struct PenState;
struct PlotInput;
struct PlotScale;

// The plotted function: a value at x, or a non-zero error where it has none.
using PlotFunction = std::function<double(double x, int16_t& error)>;

// Labels and legend values longer than this are cut.
inline constexpr size_t kLabelBufferLength = 30;

// A graduation label: the value with one decimal in a field of at least 3
// ("2.5", "-7.5", "10.0"); a value that rounds to zero shows "0.0".
std::string GraduationLabel(double value);

// The whole plot of `input` for `scale` on a freshly initialised screen.
void DrawPlotOn(Graph& graph, PenState& pen, const PlotScale& scale, const PlotInput& input,
                const PlotFunction& function);

// The curve between the frame limits, one sample per screen column: an
// evaluation error breaks it and the next good sample starts a new piece;
// values beyond the frame run along its top or bottom edge.
void DrawCurve(Graph& graph, PenState& pen, double x_low, double x_high, double x_step,
               double y_low, double y_high, double y_step, const PlotFunction& function);

// The plot of the application state for ThePlotScale() on the machine's
// screen, the curve from EvaluatePlotFunction.
void DrawPlot();

}  // namespace korvelan
