#pragma once
// A figure for a paper: what the batch `plot` draws by default, as opposed to
// the graph viewer's screen. The caller describes the figure (data, curves,
// bands, labels); the renderer lays it out once and writes it as PNG or PDF
// (cairo, anti-aliased, DejaVu Sans) or SVG (plain elements, every label a
// <text>), into a byte buffer the caller writes where it wants.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvelan {

enum class FigureFormat { kPng, kPdf, kSvg };
enum class FigureUnit { kPixels, kCentimetres, kInches };
enum class LegendPlace { kInside, kOutside, kNone };

struct FigureSize {
  double width = 1000;
  double height = 750;
  FigureUnit unit = FigureUnit::kPixels;
};

struct FigureRange {
  double low = 0;
  double high = 1;
};

// A shaded region between two curves sampled at the same abscissas; a
// non-finite bound leaves a gap.
struct FigureBand {
  std::vector<double> x, low, high;
};

// The curve of a series: F(x), or nothing where F has no value there (the
// line breaks). The renderer samples it at the output's resolution.
using FigureCurve = std::function<std::optional<double>(double)>;

// One data set with what belongs to it: its points (sigma_y and sigma_x empty
// or one per point), its curve, its bands, its residuals (empty or one per
// point), and its lines in the legend (the first beside its marker).
struct FigureSeries {
  std::vector<double> x, y;
  std::vector<double> sigma_y, sigma_x;
  FigureCurve curve;
  std::optional<FigureBand> confidence, prediction;
  std::vector<double> residuals;
  std::vector<std::string> legend;
};

// Labels are UTF-8. Without a range, an axis covers the data snugly.
struct Figure {
  FigureSize size;
  double dpi = 100;  // PNG only: pixels per inch (sizes given in cm or in)
  std::optional<FigureRange> x_range, y_range;
  bool log_x = false, log_y = false;
  std::string title, x_label = "x", y_label = "y";
  LegendPlace legend = LegendPlace::kInside;
  std::vector<FigureSeries> series;
  bool residual_panel = false;
  std::string residual_label = "résidus";
};

// Why a figure was not drawn; the message names the offending value.
enum class FigureStatus : uint16_t {
  kOk = 0,
  kNoData = 1,
  kLogXNotPositive = 2,
  kLogYNotPositive = 3,
  kBadRange = 4,
  kBadSize = 5,
  kInconsistent = 6,
  kDrawFailed = 7,
};

struct FigureResult {
  FigureStatus status = FigureStatus::kOk;
  std::string message;  // French, UTF-8; empty when drawn
  std::vector<uint8_t> bytes;
};

FigureResult RenderFigure(const Figure& figure, FigureFormat format);

}  // namespace korvelan
