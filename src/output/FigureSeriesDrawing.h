#pragma once
// The data sets of a laid-out figure drawn into scene groups: bands, curves,
// error bars, markers and residuals.

#include <cstddef>
#include <vector>

#include "output/Figure.h"
#include "output/FigureLayout.h"
#include "output/FigureScene.h"

namespace korvelan {

// What a legend inside the frame should not hide: where the markers and
// the curves' samples were drawn.
struct FigureObstacles {
  std::vector<ScenePoint> markers, curve;
};

// The indices of the points to draw a marker for: one per cell of `cell`
// page units, so that markers never pile up beyond what shows at the page's
// resolution; points outside `frame` (widened by a cell) are not drawn.
std::vector<size_t> ThinnedPoints(const std::vector<ScenePoint>& page_points, double cell,
                                  const SceneRect& frame);

// How many samples a curve across `frame_width` page units takes.
size_t CurveSamples(const FigurePage& page, double frame_width);

void DrawBands(const Figure& figure, const FigurePanel& panel, SceneGroup& group);
void DrawCurves(const Figure& figure, const FigurePanel& panel, const FigurePage& page,
                SceneGroup& group, FigureObstacles& obstacles);
void DrawPoints(const Figure& figure, const FigurePanel& panel, const FigurePage& page,
                SceneGroup& bars, SceneGroup& markers, FigureObstacles& obstacles);
// The residuals against x with the zero line, in the residual panel.
void DrawResiduals(const Figure& figure, const FigurePanel& panel, const FigurePage& page,
                   SceneGroup& group);

}  // namespace korvelan
