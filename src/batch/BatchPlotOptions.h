#pragma once
// What `plot` draws and how: the style (the figure for a paper, or the
// graph viewer's screen), and the figure's size, axes, texts, legend and
// panels, read from the command line and checked against the output's kind.

#include <optional>
#include <string>
#include <string_view>

#include "batch/BatchExit.h"
#include "output/Figure.h"

namespace korvelan::batch {

enum class PlotStyle { kFigure, kScreen };

struct PlotOptions {
  std::optional<PlotStyle> style;  // by default the figure, the screen for .bmp
  bool layout_given = false;       // --layout (the screen's bitmap only)
  std::optional<FigureSize> size;
  std::optional<double> dpi;
  std::optional<FigureRange> x_range, y_range;
  bool log_x = false, log_y = false;
  std::optional<std::string> x_label, y_label, title;
  std::optional<LegendPlace> legend;
  std::optional<double> band_level;  // 0 < level < 1
  bool prediction_band = false;
  bool residuals_panel = false;
};

// True when `path` names something on the disk (a data file rather than a
// formula); "-" is standard input.
bool NamesAFile(const std::string& path);

// True for an option of this file; `flag` tells whether it takes no value.
bool IsPlotOption(std::string_view name, bool& flag);

// Reads one of those options into `options` (kExitBadOption on a value that
// does not parse, naming the option).
BatchError ApplyPlotOption(std::string_view name, std::string_view value, PlotOptions& options);

// The style the output is drawn in: a .bmp is always the screen.
PlotStyle StyleOf(const PlotOptions& options, const std::string& output_path);

// The options that do not fit together or with the output (kExitBadOption):
// --layout beyond a .bmp, the figure's options with the screen, a size in
// pixels for a page, --dpi beyond a PNG, a band without --fit (or with
// errors in x), a prediction band of weighted points (`sigma`: the sigma
// of a new measurement is not known).
BatchError CheckPlotOptions(const PlotOptions& options, const std::string& output_path,
                            bool fit_first, bool sigma, bool xsigma);

}  // namespace korvelan::batch
