#include "output/FigureSeriesDrawing.h"

#include <algorithm>
#include <cmath>

#include "output/FigureStyle.h"

namespace korvelan {

namespace fs = figure_style;

namespace {

// A value the axis can place: finite, and positive on a logarithmic axis.
bool Placeable(const FigureAxis& axis, double v) {
  return std::isfinite(v) && (!axis.log || v > 0);
}

// Page coordinates far outside the frame are brought nearer: the writers
// then never meet huge numbers, and a clipped line keeps its direction
// inside the frame to well below a pixel.
ScenePoint Tamed(const SceneRect& frame, ScenePoint p) {
  const double reach = 20 * std::max(frame.width, frame.height);
  p.x = std::clamp(p.x, frame.x - reach, frame.x + frame.width + reach);
  p.y = std::clamp(p.y, frame.y - reach, frame.y + frame.height + reach);
  return p;
}

// One filled polygon per run of finite bounds: the upper bound forwards,
// the lower one back.
void DrawBand(const FigureBand& band, const FigurePanel& panel, Rgb colour, double opacity,
              SceneGroup& group) {
  const size_t n = std::min({band.x.size(), band.low.size(), band.high.size()});
  size_t i = 0;
  while (i < n) {
    std::vector<size_t> run;
    for (; i < n; ++i) {
      if (!Placeable(panel.x, band.x[i]) || !Placeable(panel.y, band.low[i]) ||
          !Placeable(panel.y, band.high[i]))
        break;
      run.push_back(i);
    }
    ++i;
    if (run.size() < 2) continue;
    ScenePath path;
    path.closed = path.filled = true;
    path.colour = colour;
    path.opacity = opacity;
    path.width = 0;
    for (size_t k : run)
      path.points.push_back(Tamed(panel.frame, panel.ToPage(band.x[k], band.high[k])));
    for (auto k = run.rbegin(); k != run.rend(); ++k)
      path.points.push_back(Tamed(panel.frame, panel.ToPage(band.x[*k], band.low[*k])));
    group.items.push_back(std::move(path));
  }
}

// The end of an error bar on an axis: where a logarithmic axis has no room
// for it (a bound at or below zero), just past the frame's edge.
double BarEnd(const FigureAxis& axis, double v) {
  return Placeable(axis, v) ? v : axis.ValueAt(-0.05);
}

}  // namespace

std::vector<size_t> ThinnedPoints(const std::vector<ScenePoint>& page_points, double cell,
                                  const SceneRect& frame) {
  // A tiny marker on a large page would need a grid of many millions of
  // cells: markers are then thinned a little more.
  constexpr double kMostCells = 4e6;
  cell = std::max(cell, std::sqrt(frame.width * frame.height / kMostCells));
  const double x0 = frame.x - cell, y0 = frame.y - cell;
  const auto columns = static_cast<size_t>((frame.width + 2 * cell) / cell) + 1;
  const auto rows = static_cast<size_t>((frame.height + 2 * cell) / cell) + 1;
  std::vector<bool> taken(columns * rows, false);
  std::vector<size_t> kept;
  for (size_t i = 0; i < page_points.size(); ++i) {
    const ScenePoint p = page_points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    const double cx = (p.x - x0) / cell, cy = (p.y - y0) / cell;
    if (cx < 0 || cy < 0 || cx >= static_cast<double>(columns) || cy >= static_cast<double>(rows))
      continue;
    const size_t slot = static_cast<size_t>(cy) * columns + static_cast<size_t>(cx);
    if (taken[slot]) continue;
    taken[slot] = true;
    kept.push_back(i);
  }
  return kept;
}

size_t CurveSamples(const FigurePage& page, double frame_width) {
  // Two samples a pixel; on a vector page, eight a point, so that the line
  // stays smooth however far it is enlarged by a reader.
  const double per_unit = page.vector ? 8 : 2;
  return std::max<size_t>(500, static_cast<size_t>(std::ceil(frame_width * per_unit)));
}

void DrawBands(const Figure& figure, const FigurePanel& panel, SceneGroup& group) {
  for (size_t s = 0; s < figure.series.size(); ++s) {
    const FigureSeries& series = figure.series[s];
    const Rgb colour = fs::LookOf(s).colour;
    if (series.prediction)
      DrawBand(*series.prediction, panel, colour, fs::kPredictionOpacity, group);
    if (series.confidence)
      DrawBand(*series.confidence, panel, colour, fs::kConfidenceOpacity, group);
  }
}

void DrawCurves(const Figure& figure, const FigurePanel& panel, const FigurePage& page,
                SceneGroup& group, FigureObstacles& obstacles) {
  const size_t samples = CurveSamples(page, panel.frame.width);
  for (size_t s = 0; s < figure.series.size(); ++s) {
    const FigureSeries& series = figure.series[s];
    if (!series.curve) continue;
    ScenePath path;
    path.colour = fs::LookOf(s).colour;
    path.width = fs::kCurveWidthPt * page.units_per_point;
    auto flush = [&] {
      if (path.points.size() >= 2) group.items.push_back(path);
      path.points.clear();
    };
    for (size_t i = 0; i < samples; ++i) {
      const double x = panel.x.ValueAt(static_cast<double>(i) / static_cast<double>(samples - 1));
      const std::optional<double> y = series.curve(x);
      if (!y || !Placeable(panel.y, *y)) {
        flush();
        continue;
      }
      const ScenePoint p = Tamed(panel.frame, panel.ToPage(x, *y));
      path.points.push_back(p);
      obstacles.curve.push_back(p);
    }
    flush();
  }
}

void DrawPoints(const Figure& figure, const FigurePanel& panel, const FigurePage& page,
                SceneGroup& bars, SceneGroup& markers, FigureObstacles& obstacles) {
  const double u = page.units_per_point;
  const double radius = fs::kMarkerRadiusPt * u;
  for (size_t s = 0; s < figure.series.size(); ++s) {
    const FigureSeries& series = figure.series[s];
    const fs::SeriesLook& look = fs::LookOf(s);
    std::vector<ScenePoint> places(series.x.size(), ScenePoint{NAN, NAN});
    for (size_t i = 0; i < series.x.size(); ++i)
      if (Placeable(panel.x, series.x[i]) && Placeable(panel.y, series.y[i]))
        places[i] = panel.ToPage(series.x[i], series.y[i]);
    for (size_t i : ThinnedPoints(places, radius, panel.frame)) {
      const double x = series.x[i], y = series.y[i];
      const ScenePoint at = places[i];
      if (!series.sigma_y.empty() && std::isfinite(series.sigma_y[i]) && series.sigma_y[i] > 0) {
        const double sy = series.sigma_y[i];
        const ScenePoint low = Tamed(panel.frame, panel.ToPage(x, BarEnd(panel.y, y - sy)));
        const ScenePoint high = Tamed(panel.frame, panel.ToPage(x, BarEnd(panel.y, y + sy)));
        bars.items.push_back(StrokedLine(low, high, look.colour, fs::kErrorBarWidthPt * u));
        for (ScenePoint end : {low, high})
          bars.items.push_back(StrokedLine({end.x - radius, end.y}, {end.x + radius, end.y},
                                           look.colour, fs::kErrorBarWidthPt * u));
      }
      if (!series.sigma_x.empty() && std::isfinite(series.sigma_x[i]) && series.sigma_x[i] > 0) {
        const double sx = series.sigma_x[i];
        const ScenePoint low = Tamed(panel.frame, panel.ToPage(BarEnd(panel.x, x - sx), y));
        const ScenePoint high = Tamed(panel.frame, panel.ToPage(BarEnd(panel.x, x + sx), y));
        bars.items.push_back(StrokedLine(low, high, look.colour, fs::kErrorBarWidthPt * u));
        for (ScenePoint end : {low, high})
          bars.items.push_back(StrokedLine({end.x, end.y - radius}, {end.x, end.y + radius},
                                           look.colour, fs::kErrorBarWidthPt * u));
      }
      markers.items.push_back(SceneMarker{at, look.marker, radius, look.colour});
      obstacles.markers.push_back(at);
    }
  }
}

void DrawResiduals(const Figure& figure, const FigurePanel& panel, const FigurePage& page,
                   SceneGroup& group) {
  const double u = page.units_per_point;
  const double radius = fs::kMarkerRadiusPt * u * 0.8;
  const double zero_y = panel.ToPage(panel.x.low, 0).y;
  group.items.push_back(StrokedLine({panel.frame.x, zero_y},
                                    {panel.frame.x + panel.frame.width, zero_y}, fs::kZeroLine,
                                    fs::kZeroLineWidthPt * u));
  for (size_t s = 0; s < figure.series.size(); ++s) {
    const FigureSeries& series = figure.series[s];
    const fs::SeriesLook& look = fs::LookOf(s);
    std::vector<ScenePoint> places(series.residuals.size(), ScenePoint{NAN, NAN});
    for (size_t i = 0; i < series.residuals.size(); ++i)
      if (Placeable(panel.x, series.x[i]) && std::isfinite(series.residuals[i]))
        places[i] = panel.ToPage(series.x[i], series.residuals[i]);
    for (size_t i : ThinnedPoints(places, radius, panel.frame))
      group.items.push_back(SceneMarker{places[i], look.marker, radius, look.colour});
  }
}

}  // namespace korvelan
