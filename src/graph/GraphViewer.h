#pragma once
// The graph viewer: the point table with F (or the smoothing curve) on the
// graphics screen, and its menu: automatic scale, zoom, typed scale, the
// printed and bitmap outputs, and the way out.

namespace korvelan {

struct PlotScale;
struct ScaleLimits;

// Enters graphics mode, runs the viewer until the user leaves it (or an
// output ends it), and returns to text mode.
void ShowGraph();

// The world limits the zoom rectangle (x1, y1)-(x2, y2) of the 640 x 200
// space stands for under `scale`: the frame starts at x = 80 and its bottom
// at y = 174, with 64 x and 32 y units per graduation.
ScaleLimits ZoomLimits(const PlotScale& scale, int x1, int y1, int x2, int y2);

}  // namespace korvelan
