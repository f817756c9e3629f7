#pragma once
// What a batch command line asks for, once read: the data, the formula and
// its coefficients, the method and its options, the outputs.

#include <optional>
#include <string>
#include <vector>

#include "batch/BatchPlotOptions.h"
#include "batch/BatchUncertaintyOptions.h"
#include "fit/FitProblem.h"
#include "limits/Limits.h"

namespace korvelan::batch {

enum class Command { kFit, kEval, kPlot };
enum class Method { kTrustRegion, kLevenbergMarquardt, kLeastSquares };

// The most iterations --max-iter takes: far beyond any fit that converges,
// and small enough that no engine's count can overflow.
inline constexpr int kMaxIterationLimit = 1000000;

// A coefficient as the options name it: "tau" for every data set, "tau@2"
// for the second one only (set 0: every set). The name is matched against
// the formula's without regard to case.
struct CoefficientRef {
  std::string name;
  size_t set = 0;
  std::string Text() const { return set == 0 ? name : name + "@" + std::to_string(set); }
};

struct NamedValue {
  CoefficientRef ref;
  double value = 0;
};

struct NamedBound {
  CoefficientRef ref;
  Bound bound;
};

// The fit part, shared by fit and by plot --fit.
struct FitOptions {
  std::vector<NamedValue> start;
  std::vector<CoefficientRef> fix;
  std::vector<NamedBound> bounds;  // equal bounds fix the coefficient at that value
  std::vector<std::string> shared;
  Method method = Method::kTrustRegion;
  std::optional<int> max_iterations;  // 1..kMaxIterationLimit
  bool sigma = false;
  bool absolute_sigma = false;
  bool xsigma = false;  // errors in x: sigma of x in the fourth column
  int threads = 0;      // the trust region's threads, 0 every core
  // Bounds that leave a coefficient room to move (those that count for the
  // methods that take none).
  bool AnyBound() const;
};

// Where the points come from: file names ("-" for standard input) and the
// columns x, y[, sigma of y[, sigma of x]] of a text table, 1-based.
struct DataSource {
  std::string path;
  std::vector<int> columns;  // empty: 1, 2 (3 with --sigma, 4 with --xsigma)
};

struct Request {
  Command command = Command::kFit;
  bool help = false;
  bool version = false;
  bool json = false;
  std::vector<DataSource> data;  // one per data set, in order
  std::optional<std::string> formula;
  FitOptions fit;
  std::string residuals_path;  // fit: x, y, F(x), residual per point
  std::string save_path;       // fit: FILE.GEN or FILE.COE
  std::vector<double> eval_x;  // eval: the abscissas in order
  bool program_form = false;   // eval --program: the program's own f(x)
  std::string output_path;     // plot: OUT.png|svg|pdf|bmp
  char layout = 'H';           // plot: h or v (the screen's bitmap)
  bool fit_first = false;      // plot --fit
  PlotOptions plot;            // plot: the style, the figure's options
  // fit: bands, profiles, the report.
  UncertaintyOptions uncertainty;
};

}  // namespace korvelan::batch
