#include "plot/PlotterSpace.h"

#include <algorithm>
#include <cmath>

#include "platform/Graph.h"
#include "platform/Machine.h"
#include "plot/PlotScale.h"

namespace korvelan {

PenState& ThePen() {
  static PenState state;
  return state;
}

int PlotterToScreenX(const Graph& graph, int x) {
  return static_cast<int>(std::trunc(static_cast<double>(x) / kPlotterWidth * graph.GetMaxX()));
}

int PlotterToScreenY(const Graph& graph, int y) {
  return static_cast<int>(
      std::trunc(static_cast<double>(kPlotterHeight - 1 - y) / kPlotterHeight * graph.GetMaxY()));
}

void PenTo(Graph& graph, PenState& state, int x, int y, int pen) {
  switch (pen) {
    case pen::kNewOrigin:
      state.origin_x = static_cast<int16_t>(x);
      state.origin_y = static_cast<int16_t>(y);
      state.x = 0;
      state.y = 0;
      break;
    case pen::kMove:
      state.x = static_cast<int16_t>(x);
      state.y = static_cast<int16_t>(y);
      break;
    case pen::kDraw:
      graph.Line(PlotterToScreenX(graph, state.x + state.origin_x),
                 PlotterToScreenY(graph, state.y + state.origin_y),
                 PlotterToScreenX(graph, x + state.origin_x),
                 PlotterToScreenY(graph, y + state.origin_y));
      state.x = static_cast<int16_t>(x);
      state.y = static_cast<int16_t>(y);
      break;
    default:
      break;
  }
}

void PenTo(int x, int y, int pen) {
  PenTo(graph(), ThePen(), x, y, pen);
}

int TextCellX(const Graph& graph, int column) {
  return static_cast<int>(std::trunc(static_cast<double>(column) / 80 * graph.GetMaxX()));
}

int TextCellY(const Graph& graph, int row) {
  return static_cast<int>(std::trunc(static_cast<double>(row) * graph.GetMaxY() / 25));
}

double WorldToPlotterX(const PlotScale& scale, double x) {
  return (x - scale.XMin) / scale.XStep * kUnitsPerGraduation;
}

double WorldToPlotterY(const PlotScale& scale, double y) {
  return (y - scale.YMin) / scale.YStep * kUnitsPerGraduation;
}

int16_t PlotterUnits(double v) {
  // Positions the plot computes stay within the frame; anything else (a NaN
  // included) is held inside the 16-bit range instead of overflowing.
  if (std::isnan(v)) return 0;
  return static_cast<int16_t>(std::trunc(std::clamp(v, -32768.0, 32767.0)));
}

}  // namespace korvelan
