#include "output/FigureLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "output/FigureLegend.h"
#include "output/FigureSeriesDrawing.h"
#include "output/FigureStyle.h"

namespace korvelan {

namespace fs = figure_style;

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kCentimetresPerInch = 2.54;
// Out of reason beyond these: a PNG of more pixels holds gigabytes, a page
// of less cannot hold a frame and its labels.
constexpr double kMinPixels = 100, kMaxPixels = 10000;
constexpr double kMinDpi = 10, kMaxDpi = 2400;
constexpr double kMinPoints = 60, kMaxPoints = 14400;

std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

double Inches(double value, FigureUnit unit) {
  return unit == FigureUnit::kInches ? value : value / kCentimetresPerInch;
}

struct Extent {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  bool Empty() const { return low > high; }
  void Add(double v, bool log) {
    if (!std::isfinite(v) || (log && v <= 0)) return;
    low = std::min(low, v);
    high = std::max(high, v);
  }
};

struct Failure {
  FigureStatus status = FigureStatus::kOk;
  std::string message;
};

Failure CheckRange(const std::optional<FigureRange>& range, bool log, const char* axis) {
  if (!range) return {};
  if (!std::isfinite(range->low) || !std::isfinite(range->high) || range->low >= range->high)
    return {FigureStatus::kBadRange, std::string("intervalle des ") + axis + " vide ou inversé (" +
                                         Number(range->low) + ":" + Number(range->high) + ")."};
  if (log && range->low <= 0)
    return {FigureStatus::kBadRange, std::string("axe ") + axis +
                                         " logarithmique : l'intervalle doit être positif (" +
                                         Number(range->low) + ":" + Number(range->high) + ")."};
  return {};
}

Failure CheckSeries(const Figure& figure) {
  for (size_t s = 0; s < figure.series.size(); ++s) {
    const FigureSeries& series = figure.series[s];
    const size_t n = series.x.size();
    auto fits = [n](const std::vector<double>& v) { return v.empty() || v.size() == n; };
    auto band_fits = [](const std::optional<FigureBand>& b) {
      return !b || (b->low.size() == b->x.size() && b->high.size() == b->x.size());
    };
    if (series.y.size() != n || !fits(series.sigma_y) || !fits(series.sigma_x) ||
        !fits(series.residuals) || !band_fits(series.confidence) || !band_fits(series.prediction))
      return {FigureStatus::kInconsistent, "figure : les colonnes de la série " +
                                               std::to_string(s + 1) +
                                               " n'ont pas toutes autant de valeurs."};
    // Which point: its number, and its series' when there are several.
    auto point = [&](size_t i) {
      return ", point " + std::to_string(i + 1) +
             (figure.series.size() > 1 ? " de la série " + std::to_string(s + 1) : "") + ").";
    };
    for (size_t i = 0; i < n; ++i) {
      if (figure.log_x && std::isfinite(series.x[i]) && series.x[i] <= 0)
        return {
            FigureStatus::kLogXNotPositive,
            "axe x logarithmique : abscisse non positive (x = " + Number(series.x[i]) + point(i)};
      if (figure.log_y && std::isfinite(series.y[i]) && series.y[i] <= 0)
        return {
            FigureStatus::kLogYNotPositive,
            "axe y logarithmique : ordonnée non positive (y = " + Number(series.y[i]) + point(i)};
    }
  }
  return {};
}

// The data's extent along x and y: the points with their error bars, and
// the bands.
void MeasureData(const Figure& figure, Extent& x, Extent& y) {
  for (const FigureSeries& series : figure.series) {
    for (size_t i = 0; i < series.x.size(); ++i) {
      if (!std::isfinite(series.x[i]) || !std::isfinite(series.y[i])) continue;
      x.Add(series.x[i], figure.log_x);
      y.Add(series.y[i], figure.log_y);
      if (!series.sigma_x.empty()) {
        x.Add(series.x[i] - series.sigma_x[i], figure.log_x);
        x.Add(series.x[i] + series.sigma_x[i], figure.log_x);
      }
      if (!series.sigma_y.empty()) {
        y.Add(series.y[i] - series.sigma_y[i], figure.log_y);
        y.Add(series.y[i] + series.sigma_y[i], figure.log_y);
      }
    }
    for (const auto* band : {&series.confidence, &series.prediction}) {
      if (!*band) continue;
      for (size_t i = 0; i < (*band)->x.size(); ++i) {
        y.Add((*band)->low[i], figure.log_y);
        y.Add((*band)->high[i], figure.log_y);
      }
    }
  }
}

// Without points, the curves tell the extent of y over the x range.
void MeasureCurves(const Figure& figure, const FigureAxis& x_axis, Extent& y) {
  constexpr int kSamples = 200;
  for (const FigureSeries& series : figure.series) {
    if (!series.curve) continue;
    for (int i = 0; i <= kSamples; ++i) {
      const std::optional<double> v = series.curve(x_axis.ValueAt(double(i) / kSamples));
      if (v) y.Add(*v, figure.log_y);
    }
  }
}

FigureRange RangeOf(const std::optional<FigureRange>& given, const Extent& extent, bool log) {
  return given ? *given : SnugRange(extent.low, extent.high, log);
}

// A range whose span a double cannot hold (data from -1E308 to 1E308).
Failure CheckSpan(const FigureRange& range, const char* axis) {
  if (std::isfinite(range.high - range.low)) return {};
  return {FigureStatus::kBadRange, std::string("l'étendue des ") + axis +
                                       " dépasse les nombres représentables (donner un "
                                       "intervalle plus étroit)."};
}

int Intervals(double length, double per_interval, int least, int most) {
  return std::clamp(static_cast<int>(length / per_interval), least, most);
}

double WidestLabel(const FigureAxis& axis, double size, const TextWidth& text_width) {
  double widest = 0;
  for (const AxisTick& tick : axis.ticks)
    widest = std::max(widest, text_width(tick.label, size, false));
  return widest;
}

// The x axis with as many ticks as its labels leave room for.
FigureAxis FittedXAxis(FigureRange range, bool log, double frame_width, double u,
                       const TextWidth& text_width) {
  const double size = fs::kTickTextPt * u;
  for (int intervals = Intervals(frame_width, 70 * u, 2, 10);; --intervals) {
    FigureAxis axis = MakeAxis(range.low, range.high, log, intervals);
    if (log || intervals <= 1 || axis.ticks.size() < 2) return axis;
    const double spacing = frame_width * std::fabs(axis.Fraction(axis.ticks[1].value) -
                                                   axis.Fraction(axis.ticks[0].value));
    if (WidestLabel(axis, size, text_width) * 1.3 <= spacing) return axis;
  }
}

SceneText Text(ScenePoint at, std::string utf8, double size, TextAnchor anchor) {
  SceneText text;
  text.at = at;
  text.utf8 = CleanText(utf8);
  text.size = size;
  text.anchor = anchor;
  text.colour = fs::kInk;
  return text;
}

// The frame of a panel with its ticks; the tick labels of x only when
// `x_labels` (the lowest panel carries them).
void DrawPanelAxes(const FigurePanel& panel, double u, bool x_labels, SceneGroup& group) {
  const SceneRect& f = panel.frame;
  const double tick = fs::kTickLengthPt * u, line = fs::kFrameWidthPt * u;
  const double size = fs::kTickTextPt * u, pad = fs::kPaddingPt * u;
  ScenePath frame;
  frame.points = {
      {f.x, f.y}, {f.x + f.width, f.y}, {f.x + f.width, f.y + f.height}, {f.x, f.y + f.height}};
  frame.closed = true;
  frame.colour = fs::kInk;
  frame.width = line;
  group.items.push_back(frame);
  const double bottom = f.y + f.height;
  for (const AxisTick& t : panel.x.ticks) {
    const double px = f.x + panel.x.Fraction(t.value) * f.width;
    group.items.push_back(StrokedLine({px, bottom}, {px, bottom + tick}, fs::kInk, line));
    if (x_labels)
      group.items.push_back(
          Text({px, bottom + tick + 0.4 * pad + 0.8 * size}, t.label, size, TextAnchor::kMiddle));
  }
  for (double v : panel.x.minor) {
    const double px = f.x + panel.x.Fraction(v) * f.width;
    group.items.push_back(StrokedLine({px, bottom}, {px, bottom + tick / 2}, fs::kInk, line));
  }
  for (double v : panel.y.minor) {
    const double py = bottom - panel.y.Fraction(v) * f.height;
    group.items.push_back(StrokedLine({f.x - tick / 2, py}, {f.x, py}, fs::kInk, line));
  }
  for (const AxisTick& t : panel.y.ticks) {
    const double py = bottom - panel.y.Fraction(t.value) * f.height;
    group.items.push_back(StrokedLine({f.x - tick, py}, {f.x, py}, fs::kInk, line));
    group.items.push_back(
        Text({f.x - tick - 0.4 * pad, py + 0.36 * size}, t.label, size, TextAnchor::kEnd));
  }
}

SceneText VerticalTitle(double x, const SceneRect& frame, const std::string& label, double size) {
  SceneText text = Text({x, frame.y + frame.height / 2}, label, size, TextAnchor::kMiddle);
  text.vertical = true;
  return text;
}

SceneGroup Clipped(std::string name, const SceneRect& clip) {
  SceneGroup group;
  group.name = std::move(name);
  group.clipped = true;
  group.clip = clip;
  return group;
}

}  // namespace

ScenePoint FigurePanel::ToPage(double data_x, double data_y) const {
  return {frame.x + x.Fraction(data_x) * frame.width,
          frame.y + frame.height - y.Fraction(data_y) * frame.height};
}

FigureStatus PageOf(const Figure& figure, FigureFormat format, FigurePage& page,
                    std::string& message) {
  const FigureSize& size = figure.size;
  if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 ||
      size.height <= 0) {
    message = "taille de la figure incorrecte.";
    return FigureStatus::kBadSize;
  }
  if (format == FigureFormat::kPng) {
    if (!std::isfinite(figure.dpi) || figure.dpi < kMinDpi || figure.dpi > kMaxDpi) {
      message = "résolution hors limites (" + Number(figure.dpi) + " ppp ; de " + Number(kMinDpi) +
                " à " + Number(kMaxDpi) + ").";
      return FigureStatus::kBadSize;
    }
    const double scale = size.unit == FigureUnit::kPixels ? 1 : figure.dpi * Inches(1, size.unit);
    page.width = std::round(size.width * scale);
    page.height = std::round(size.height * scale);
    page.units_per_point = figure.dpi / kPointsPerInch;
    page.vector = false;
    if (page.width < kMinPixels || page.height < kMinPixels || page.width > kMaxPixels ||
        page.height > kMaxPixels) {
      message = "taille de l'image hors limites (" + Number(page.width) + "x" +
                Number(page.height) + " pixels ; de " + Number(kMinPixels) + " à " +
                Number(kMaxPixels) + " de côté).";
      return FigureStatus::kBadSize;
    }
    return FigureStatus::kOk;
  }
  if (size.unit == FigureUnit::kPixels) {
    message = "une page PDF ou SVG se mesure en cm ou en in (par exemple 16x12cm).";
    return FigureStatus::kBadSize;
  }
  page.width = Inches(size.width, size.unit) * kPointsPerInch;
  page.height = Inches(size.height, size.unit) * kPointsPerInch;
  page.units_per_point = 1;
  page.vector = true;
  if (page.width < kMinPoints || page.height < kMinPoints || page.width > kMaxPoints ||
      page.height > kMaxPoints) {
    message = "taille de la page hors limites (de 2,1 cm à 5 m de côté).";
    return FigureStatus::kBadSize;
  }
  return FigureStatus::kOk;
}

FigureLaidOut LayoutFigure(const Figure& figure, const FigurePage& page,
                           const TextWidth& text_width) {
  FigureLaidOut out;
  for (Failure failure : {CheckRange(figure.x_range, figure.log_x, "x"),
                          CheckRange(figure.y_range, figure.log_y, "y"), CheckSeries(figure)}) {
    if (failure.status == FigureStatus::kOk) continue;
    out.status = failure.status;
    out.message = failure.message;
    return out;
  }
  Extent x_extent, y_extent;
  MeasureData(figure, x_extent, y_extent);
  if (x_extent.Empty() && !figure.x_range) {
    out.status = FigureStatus::kNoData;
    out.message = "aucun point à tracer.";
    return out;
  }
  const FigureRange x_range = RangeOf(figure.x_range, x_extent, figure.log_x);
  if (y_extent.Empty() && !figure.y_range)
    MeasureCurves(figure, MakeAxis(x_range.low, x_range.high, figure.log_x, 1), y_extent);
  if (y_extent.Empty() && !figure.y_range) {
    out.status = FigureStatus::kNoData;
    out.message = "aucun point à tracer.";
    return out;
  }
  const FigureRange y_range = RangeOf(figure.y_range, y_extent, figure.log_y);
  for (Failure failure : {CheckSpan(x_range, "x"), CheckSpan(y_range, "y")}) {
    if (failure.status == FigureStatus::kOk) continue;
    out.status = failure.status;
    out.message = failure.message;
    return out;
  }

  // The heights first: they fix the y ticks, whose labels fix the left margin.
  const double u = page.units_per_point, pad = fs::kPaddingPt * u;
  const double tick_size = fs::kTickTextPt * u, label_size = fs::kLabelTextPt * u;
  const double title_size = fs::kTitleTextPt * u, tick = fs::kTickLengthPt * u;
  const bool titled = !figure.title.empty();
  const double top = pad + (titled ? title_size * 1.6 : tick_size * 0.5);
  const double below =
      tick + 0.4 * pad + tick_size * 1.1 + (figure.x_label.empty() ? 0 : label_size * 1.5) + pad;
  const double available = page.height - top - below;
  const bool residuals = figure.residual_panel;
  const double gap = residuals ? pad * 1.5 : 0;
  const double residual_height = residuals ? available * fs::kResidualShare : 0;
  const double main_height = available - residual_height - gap;

  FigureLayout& layout = out.layout;
  layout.main.y =
      MakeAxis(y_range.low, y_range.high, figure.log_y, Intervals(main_height, 40 * u, 2, 8));
  double widest_y = WidestLabel(layout.main.y, tick_size, text_width);
  if (residuals) {
    Extent r;
    r.Add(0, false);
    for (const FigureSeries& series : figure.series)
      for (double v : series.residuals) r.Add(v, false);
    const FigureRange range = SnugRange(r.low, r.high, false);
    layout.residuals.emplace();
    layout.residuals->y =
        MakeAxis(range.low, range.high, false, Intervals(residual_height, 30 * u, 2, 4));
    widest_y = std::max(widest_y, WidestLabel(layout.residuals->y, tick_size, text_width));
  }
  const bool y_titled = !figure.y_label.empty() || (residuals && !figure.residual_label.empty());
  const double left = pad + (y_titled ? label_size * 1.5 : 0) + widest_y + 0.4 * pad + tick;

  const SceneRect legend_extent =
      figure.legend == LegendPlace::kNone ? SceneRect{} : LegendExtent(figure, page, text_width);
  const bool legend_outside = figure.legend == LegendPlace::kOutside && legend_extent.width > 0;
  // Room on the right for half of the last x label, which is centred on
  // the frame's edge.
  const FigureAxis rough_x = MakeAxis(x_range.low, x_range.high, figure.log_x, 5);
  const double right = pad + WidestLabel(rough_x, tick_size, text_width) / 2 +
                       (legend_outside ? legend_extent.width + pad : 0);
  const double frame_width = page.width - left - right;
  if (frame_width < 20 * u || main_height < 20 * u || (residuals && residual_height < 10 * u)) {
    out.status = FigureStatus::kBadSize;
    out.message = "la page est trop petite pour la figure et ses textes.";
    return out;
  }
  layout.main.frame = {left, top, frame_width, main_height};
  layout.main.x = FittedXAxis(x_range, figure.log_x, frame_width, u, text_width);
  if (residuals) {
    layout.residuals->frame = {left, top + main_height + gap, frame_width, residual_height};
    layout.residuals->x = layout.main.x;
  }
  const FigurePanel& lowest = residuals ? *layout.residuals : layout.main;

  Scene& scene = layout.scene;
  scene.width = page.width;
  scene.height = page.height;
  SceneGroup bands = Clipped("bands", layout.main.frame);
  SceneGroup curves = Clipped("curves", layout.main.frame);
  SceneGroup bars = Clipped("error-bars", layout.main.frame);
  SceneGroup markers = Clipped("markers", layout.main.frame);
  FigureObstacles obstacles;
  DrawBands(figure, layout.main, bands);
  DrawCurves(figure, layout.main, page, curves, obstacles);
  DrawPoints(figure, layout.main, page, bars, markers, obstacles);
  for (SceneGroup* g : {&bands, &curves, &bars, &markers}) scene.groups.push_back(std::move(*g));
  if (residuals) {
    SceneGroup group = Clipped("residuals", layout.residuals->frame);
    DrawResiduals(figure, *layout.residuals, page, group);
    scene.groups.push_back(std::move(group));
  }

  SceneGroup axes;
  axes.name = "axes";
  DrawPanelAxes(layout.main, u, !residuals, axes);
  if (residuals) DrawPanelAxes(*layout.residuals, u, true, axes);
  const SceneRect& low_frame = lowest.frame;
  const double centre_x = left + frame_width / 2;
  if (!figure.x_label.empty())
    axes.items.push_back(Text({centre_x, low_frame.y + low_frame.height + tick + 0.4 * pad +
                                             tick_size * 1.1 + label_size * 1.2},
                              figure.x_label, label_size, TextAnchor::kMiddle));
  const double title_x = pad + label_size * 0.95;
  if (!figure.y_label.empty())
    axes.items.push_back(VerticalTitle(title_x, layout.main.frame, figure.y_label, label_size));
  if (residuals && !figure.residual_label.empty())
    axes.items.push_back(
        VerticalTitle(title_x, layout.residuals->frame, figure.residual_label, label_size));
  if (titled) {
    SceneText title =
        Text({centre_x, pad + title_size}, figure.title, title_size, TextAnchor::kMiddle);
    title.bold = true;
    axes.items.push_back(title);
  }
  scene.groups.push_back(std::move(axes));

  if (legend_extent.width > 0) {
    SceneRect box = legend_outside ? SceneRect{left + frame_width + pad, top, legend_extent.width,
                                               legend_extent.height}
                                   : PlaceLegendInside(layout.main.frame, legend_extent, pad,
                                                       fs::kMarkerRadiusPt * u, obstacles);
    SceneGroup group;
    group.name = "legend";
    DrawLegend(figure, page, box, group);
    scene.groups.push_back(std::move(group));
    layout.legend = box;
  }
  return out;
}

}  // namespace korvelan
