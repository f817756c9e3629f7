#include "batch/BatchFigure.h"

#include <cmath>
#include <cstdio>

#include "batch/BatchFiles.h"
#include "output/FigureTicks.h"

namespace korvelan::batch {

namespace {

constexpr FigureSize kPixelsByDefault{1000, 750, FigureUnit::kPixels};
constexpr FigureSize kPageByDefault{16, 12, FigureUnit::kCentimetres};

std::string Fixed(double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

std::string Significant(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

int FloorLog10(double v) {
  return static_cast<int>(std::floor(std::log10(v)));
}

// y - F(x), divided by sigma when the points have one; NaN where F has no
// value (the point is left out of the panel).
std::vector<double> ResidualsOf(const FigureSet& set, const FigureCurve& curve) {
  const BatchData& data = *set.data;
  std::vector<double> residuals;
  for (size_t i = 0; i < data.x.size(); ++i) {
    const std::optional<double> f = curve(data.x[i]);
    double r = f ? data.y[i] - *f : NAN;
    if (!data.sigma.empty()) r /= data.sigma[i];
    residuals.push_back(r);
  }
  return residuals;
}

// The exit code of a figure the renderer refused, and the option to blame.
BatchError FigureRefusal(const FigureResult& result, const Request& r) {
  switch (result.status) {
    case FigureStatus::kLogXNotPositive:
      return Fail(kExitBadOption, "--logx : " + result.message);
    case FigureStatus::kLogYNotPositive:
      return Fail(kExitBadOption, "--logy : " + result.message);
    case FigureStatus::kBadRange:
    case FigureStatus::kBadSize:
      return Fail(kExitBadOption, "plot : " + result.message);
    case FigureStatus::kNoData:
      return Fail(kExitTooFewPoints, "plot : " + result.message);
    case FigureStatus::kOk:
    case FigureStatus::kInconsistent:
    case FigureStatus::kDrawFailed:
      break;
  }
  return Fail(kExitCannotWrite,
              "plot : " + result.message + " (" + r.output_path + " n'est pas écrit).");
}

}  // namespace

std::string ValueWithError(double value, double se) {
  if (!(se > 0) || !std::isfinite(se) || !std::isfinite(value)) return Significant(value);
  // The last decimal shown: the second significant digit of the error.
  const int last = FloorLog10(se) - 1;
  const int magnitude = FloorLog10(std::max(std::fabs(value), se));
  // An error far below the value (an exact fit) would ask for many digits
  // of noise: the value to 6 digits, the error apart to 2.
  if (magnitude - last > 8) {
    const int power = FloorLog10(se);
    return Significant(value) + " ± " + Fixed(se / std::pow(10.0, power), 1) + TimesTenTo(power);
  }
  if (magnitude >= 6 || magnitude < -3) {
    const double scale = std::pow(10.0, magnitude);
    const int decimals = std::max(0, magnitude - last);
    return "(" + Fixed(value / scale, decimals) + " ± " + Fixed(se / scale, decimals) + ")" +
           TimesTenTo(magnitude);
  }
  const int decimals = std::max(0, -last);
  return Fixed(value, decimals) + " ± " + Fixed(se, decimals);
}

std::vector<std::string> LegendLines(const FigureSet& set, bool with_name) {
  std::vector<std::string> lines;
  // The file's own name: the folders it lies in only lengthen the legend.
  if (with_name) lines.push_back(set.data->name.substr(set.data->name.find_last_of('/') + 1));
  if (!set.curve) return lines;
  lines.push_back("F(x) = " + set.formula);
  for (const FigureCoefficient& c : set.coefficients) {
    std::string line = c.name + " = ";
    if (c.fixed)
      line += Significant(c.value) + " (fixe)";
    else if (c.standard_error)
      line += ValueWithError(c.value, *c.standard_error);
    else
      line += Significant(c.value);
    lines.push_back(line);
  }
  return lines;
}

BatchError DescribeFigure(const std::vector<FigureSet>& sets, const Request& r, FigureFormat format,
                          Figure& figure) {
  const PlotOptions& o = r.plot;
  bool any_formula = false;
  for (const FigureSet& set : sets) any_formula = any_formula || static_cast<bool>(set.curve);
  if (o.residuals_panel && !any_formula)
    return Fail(kExitBadOption, "--residuals-panel : il faut une formule (les résidus y - F(x)).");
  figure.size = o.size.value_or(format == FigureFormat::kPng ? kPixelsByDefault : kPageByDefault);
  figure.dpi = o.dpi.value_or(100);
  figure.x_range = o.x_range;
  figure.y_range = o.y_range;
  figure.log_x = o.log_x;
  figure.log_y = o.log_y;
  figure.title = o.title.value_or("");
  // The first data set's column names when its header line gives them.
  const std::vector<std::string>& names = sets.front().data->column_names;
  const bool named = names.size() == 2 && !names[0].empty() && !names[1].empty();
  figure.x_label = o.x_label.value_or(named ? names[0] : "x");
  figure.y_label = o.y_label.value_or(named ? names[1] : "y");
  figure.legend = o.legend.value_or(LegendPlace::kInside);
  figure.residual_panel = o.residuals_panel;
  figure.residual_label = r.fit.sigma ? "résidus normalisés" : "résidus";
  for (const FigureSet& set : sets) {
    FigureSeries series;
    series.x = set.data->x;
    series.y = set.data->y;
    series.sigma_y = set.data->sigma;
    series.sigma_x = set.data->sigma_x;
    series.curve = set.curve;
    series.confidence = set.confidence;
    series.prediction = set.prediction;
    if (set.curve && o.residuals_panel) series.residuals = ResidualsOf(set, set.curve);
    series.legend = LegendLines(set, sets.size() > 1);
    figure.series.push_back(std::move(series));
  }
  return {};
}

BatchError RenderFigurePlot(const std::vector<FigureSet>& sets, const Request& r) {
  const std::string ext = FileExtension(r.output_path);
  const FigureFormat format = ext == ".PNG"   ? FigureFormat::kPng
                              : ext == ".PDF" ? FigureFormat::kPdf
                                              : FigureFormat::kSvg;
  Figure figure;
  if (BatchError e = DescribeFigure(sets, r, format, figure); e.failed()) return e;
  const FigureResult result = RenderFigure(figure, format);
  if (result.status != FigureStatus::kOk) return FigureRefusal(result, r);
  return WriteOutputFile(
      r.output_path,
      std::string_view(reinterpret_cast<const char*>(result.bytes.data()), result.bytes.size()));
}

}  // namespace korvelan::batch
