#pragma once
// The legend of a figure: each data set's marker beside its lines (the
// formula, the coefficients), in a box inside the frame where it hides the
// least data, or beside the frame.

#include "output/Figure.h"
#include "output/FigureLayout.h"
#include "output/FigureSeriesDrawing.h"

namespace korvelan {

// The size of the legend box (x and y 0); width 0 when no data set has a
// line to show.
SceneRect LegendExtent(const Figure& figure, const FigurePage& page, const TextWidth& text_width);

// The box of that size inside the frame (kept `inset` from its sides) that
// covers the fewest markers, and then the fewest curve samples; the corners
// first, top right before the others.
SceneRect PlaceLegendInside(const SceneRect& frame, const SceneRect& extent, double inset,
                            double marker_radius, const FigureObstacles& obstacles);

void DrawLegend(const Figure& figure, const FigurePage& page, const SceneRect& box,
                SceneGroup& group);

}  // namespace korvelan
