#pragma once
// What a batch command line asks for, once read: the data, the formula and
// its coefficients, the method and its options, the outputs.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchPlotOptions.h"
#include "fit/FitProblem.h"
#include "limits/Limits.h"

namespace korvelan::batch {

enum class Command { kFit, kEval, kPlot };

// The most iterations --max-iter takes: far beyond any fit that converges,
// and small enough that no engine's count can overflow.
inline constexpr int kMaxIterationLimit = 1000000;
enum class Method { kTrustRegion, kLevenbergMarquardt, kLeastSquares };

// A value given on the command line for a letter A..F (index 1..6).
struct LetterValues {
  std::array<std::optional<double>, kMaxCoefficients + 1> value{};
};

// The fit part, shared by fit and by plot --fit.
struct FitOptions {
  LetterValues start;
  std::array<bool, kMaxCoefficients + 1> fix{};
  std::array<Bound, kMaxCoefficients + 1> bounds{};
  // Equal bounds (--bounds A=1:1) fix the letter at that value.
  std::array<std::optional<double>, kMaxCoefficients + 1> pinned{};
  bool any_bound = false;
  Method method = Method::kTrustRegion;
  std::optional<int> max_iterations;  // 1..kMaxIterationLimit
  bool sigma = false;
  bool absolute_sigma = false;
};

// Where the points come from: a file name ("-" for standard input) and the
// columns x, y[, sigma] of a text table, 1-based.
struct DataSource {
  std::string path;
  std::vector<int> columns;  // empty: 1, 2 (and 3 with --sigma)
};

struct Request {
  Command command = Command::kFit;
  bool help = false;
  bool version = false;
  bool json = false;
  DataSource data;
  std::optional<std::string> formula;
  FitOptions fit;
  std::string residuals_path;  // fit: x, y, F(x), residual per point
  std::string save_path;       // fit: FILE.GEN or FILE.COE
  std::vector<double> eval_x;  // eval: the abscissas in order
  std::string output_path;     // plot: OUT.png|svg|pdf|bmp
  char layout = 'H';           // plot: h or v (the screen's bitmap)
  bool fit_first = false;      // plot --fit
  PlotOptions plot;            // plot: the style, the figure's options
};

}  // namespace korvelan::batch
