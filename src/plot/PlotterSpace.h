#pragma once
// Where things go on the graphics screen. The plot is drawn on a virtual
// plotter of 640 x 400 units, y upward, with a pen that moves or draws from
// its current position relative to an origin; the frame's lower-left corner
// is the origin (80, 50) and one graduation interval is 64 units. Text
// positions are cells of an 80 x 25 grid laid over the screen.

#include <cstdint>

namespace korvelan {

class Graph;
struct PlotScale;

namespace pen {
inline constexpr int kDraw = 2;
inline constexpr int kMove = 3;
inline constexpr int kNewOrigin = -3;
}  // namespace pen

inline constexpr int kPlotterWidth = 640;
inline constexpr int kPlotterHeight = 400;
inline constexpr int kFrameOriginX = 80;
inline constexpr int kFrameOriginY = 50;
inline constexpr int kUnitsPerGraduation = 64;

struct PenState {
  int16_t x = 0, y = 0;                // current position, relative to the origin
  int16_t origin_x = 0, origin_y = 0;  // origin offset on the plotter
};

// Pen 3 moves to (x, y), pen 2 draws a line there from the current
// position, pen -3 makes (x, y) the new origin with the pen on it; any other
// pen does nothing. Positions are relative to the origin.
void PenTo(Graph& graph, PenState& state, int x, int y, int pen);
// The same on the machine's screen with the plot's own pen.
void PenTo(int x, int y, int pen);
PenState& ThePen();

// The screen pixel of a plotter position (origin included).
int PlotterToScreenX(const Graph& graph, int x);
int PlotterToScreenY(const Graph& graph, int y);

// The pixel of text cell column c (0..79), row r (0..24).
int TextCellX(const Graph& graph, int column);
int TextCellY(const Graph& graph, int row);

// A world point in plotter units from the frame's origin, before truncation.
double WorldToPlotterX(const PlotScale& scale, double x);
double WorldToPlotterY(const PlotScale& scale, double y);

// Truncation toward zero into a plotter coordinate (16-bit range).
int16_t PlotterUnits(double v);

}  // namespace korvelan
