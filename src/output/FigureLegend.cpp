#include "output/FigureLegend.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "output/FigureStyle.h"

namespace korvelan {

namespace fs = figure_style;

namespace {

constexpr double kLineSpacing = 1.35;

double LineHeight(const FigurePage& page) {
  return fs::kLegendTextPt * kLineSpacing * page.units_per_point;
}

// The room for a marker and a short stretch of curve before the text.
double SampleWidth(const FigurePage& page) {
  return 22 * page.units_per_point;
}

size_t CountInside(const std::vector<ScenePoint>& points, const SceneRect& box) {
  return static_cast<size_t>(
      std::count_if(points.begin(), points.end(), [&](ScenePoint p) { return box.Contains(p); }));
}

}  // namespace

SceneRect LegendExtent(const Figure& figure, const FigurePage& page, const TextWidth& text_width) {
  const double u = page.units_per_point;
  double widest = 0;
  size_t lines = 0;
  for (const FigureSeries& series : figure.series)
    for (const std::string& line : series.legend) {
      widest = std::max(widest, text_width(CleanText(line), fs::kLegendTextPt * u, false));
      ++lines;
    }
  if (lines == 0) return {};
  const double pad = fs::kPaddingPt * u;
  return {0, 0, SampleWidth(page) + widest + 2 * pad,
          static_cast<double>(lines) * LineHeight(page) + pad};
}

SceneRect PlaceLegendInside(const SceneRect& frame, const SceneRect& extent, double inset,
                            double marker_radius, const FigureObstacles& obstacles) {
  const double left = frame.x + inset;
  const double right = frame.x + frame.width - inset - extent.width;
  const double centre = frame.x + (frame.width - extent.width) / 2;
  const double top = frame.y + inset;
  const double bottom = frame.y + frame.height - inset - extent.height;
  const double middle = frame.y + (frame.height - extent.height) / 2;
  const ScenePoint corners[] = {{right, top},  {left, top},      {right, bottom}, {left, bottom},
                                {centre, top}, {centre, bottom}, {right, middle}, {left, middle}};
  SceneRect best{right, top, extent.width, extent.height};
  size_t best_markers = std::numeric_limits<size_t>::max(), best_curve = best_markers;
  for (ScenePoint corner : corners) {
    const SceneRect box{corner.x, corner.y, extent.width, extent.height};
    // A marker just outside the box still shows under its edge.
    const double r = marker_radius;
    const SceneRect reach{box.x - r, box.y - r, box.width + 2 * r, box.height + 2 * r};
    const size_t markers = CountInside(obstacles.markers, reach);
    const size_t curve = CountInside(obstacles.curve, box);
    if (markers < best_markers || (markers == best_markers && curve < best_curve)) {
      best = box;
      best_markers = markers;
      best_curve = curve;
    }
  }
  return best;
}

void DrawLegend(const Figure& figure, const FigurePage& page, const SceneRect& box,
                SceneGroup& group) {
  const double u = page.units_per_point;
  const double pad = fs::kPaddingPt * u;
  ScenePath border;
  border.points = {{box.x, box.y},
                   {box.x + box.width, box.y},
                   {box.x + box.width, box.y + box.height},
                   {box.x, box.y + box.height}};
  border.closed = true;
  border.width = 0;
  border.filled = true;
  border.colour = fs::kPaper;
  border.opacity = 0.9;
  group.items.push_back(border);
  border.filled = false;
  border.opacity = 1;
  border.colour = fs::kLegendBorder;
  border.width = 0.6 * u;
  group.items.push_back(border);

  const double size = fs::kLegendTextPt * u;
  double baseline = box.y + pad / 2 + size;
  for (size_t s = 0; s < figure.series.size(); ++s) {
    const FigureSeries& series = figure.series[s];
    const fs::SeriesLook& look = fs::LookOf(s);
    for (size_t line = 0; line < series.legend.size(); ++line) {
      if (line == 0) {
        const ScenePoint centre{box.x + pad + SampleWidth(page) / 2 - pad / 2,
                                baseline - 0.35 * size};
        if (series.curve) {
          group.items.push_back(StrokedLine({centre.x - 8 * u, centre.y},
                                            {centre.x + 8 * u, centre.y}, look.colour,
                                            fs::kCurveWidthPt * u));
        }
        if (!series.x.empty())
          group.items.push_back(
              SceneMarker{centre, look.marker, fs::kMarkerRadiusPt * u, look.colour});
      }
      SceneText text;
      text.at = {box.x + pad + SampleWidth(page), baseline};
      text.utf8 = CleanText(series.legend[line]);
      text.size = size;
      text.colour = fs::kInk;
      group.items.push_back(text);
      baseline += LineHeight(page);
    }
  }
}

}  // namespace korvelan
