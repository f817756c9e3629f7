#pragma once
// A batch fit from start to verdict. The trust region (tr) fits the wide
// form of the formula: named coefficients, several data sets sharing some
// of them, errors in x (batch/BatchWideFit.h). lm and mc are the program's
// own engines on its own form: letters A..F, one data set of at most 100
// points, 6-byte reals, no bounds and no weights. Both end in the same
// outcome: the parameters by name, the statistics, the residuals.

#include <cstdint>
#include <string>
#include <vector>

#include "batch/BatchData.h"
#include "batch/BatchExit.h"
#include "batch/BatchFormula.h"
#include "batch/BatchRequest.h"
#include "fit/FitDiagnostics.h"
#include "fit/FitProblem.h"
#include "fit/FitStatistics.h"
#include "formula/WideFormula.h"

namespace korvelan::batch {

// degenerate: the iterations ended but some coefficients are not determined
// (tr only; lm and mc keep the program's verdict).
enum class Verdict { kConverged, kDegenerate, kDoubtful, kFailed };

// One point as fitted: F at x (at x + shift with errors in x).
struct ResidualRow {
  size_t set = 1;
  double x = 0, y = 0, f = 0;
  int16_t error = 0;  // F has no value there: f is meaningless
  double shift = 0;
};

// The figures of one data set of a joint fit.
struct SetFigures {
  std::string file;
  size_t points = 0;
  bool has_rss = false;
  double rss = 0;
  bool has_r2 = false;
  double r2 = 0;
};

struct FitOutcome {
  Method method = Method::kTrustRegion;
  Verdict verdict = Verdict::kFailed;
  std::string message;  // UTF-8: the fit command's verdict line
  size_t points = 0;    // over every set
  FitSummary summary;   // the engine's
  // Every parameter, fixed ones included, in the report's order: the
  // result (the start after a failure).
  std::vector<std::string> names;
  std::vector<double> values;
  std::vector<bool> fixed;
  bool has_statistics = false;   // false after a failure
  FitStatistics statistics;      // one coefficient entry per parameter
  double distance = 0;           // the engine's distance (mc, lm) or sqrt(S / SY) (tr)
  std::vector<SetFigures> sets;  // with several data sets only
  // Whether the result can be trusted, for every method.
  bool has_diagnostics = false;
  FitDiagnostics diagnostics;
  // --starts: the fits run (N + 1), those converged, those at the best.
  int starts = 0, starts_converged = 0, starts_at_best = 0;
  bool errors_in_x = false;
  std::vector<ResidualRow> residuals;  // at the result
  // When the program's files can hold the result (one data set, the
  // program's letters A..F in order): the letters' values and flags.
  bool program_files = false;
  CoefficientSetup program;
};

// "tr", "lm", "mc".
std::string MethodName(Method method);

// The exit code of a verdict: 0, kExitDegenerate, kExitDoubtful or
// kExitFitFailed.
int ExitCodeOf(Verdict verdict);

// What a fit works on: the data sets in order and the formula compiled in
// the wide form; `formula_from_file` when it is the application file's own
// (its coefficients are then start values).
struct FitInput {
  const std::vector<BatchData>* sets = nullptr;
  const WideFormula* formula = nullptr;
  bool formula_from_file = false;
};

// Fits by the options' method. Refused before any engine runs: with
// kExitMethodRefused what lm and mc cannot do (several data sets, errors in
// x, a formula with names, bounds, sigma, more than 100 points); with
// kExitTooFewPoints a data set with fewer points than its adjusted
// coefficients (or none); the options' own errors (batch/BatchCoefficients.h).
BatchError RunBatchFit(const FitOptions& options, const FitInput& input, FitOutcome& outcome);

// The verdict and its line for an engine's status.
void SetVerdict(FitStatus status, FitOutcome& outcome);

// Refused with kExitTooFewPoints: `points` in `file` for `adjusted`
// coefficients, or no point at all.
BatchError CheckEnoughPoints(const std::string& file, size_t points, size_t adjusted);

// The program's letters as the report's parameters.
void ReportProgramCoefficients(const CoefficientSetup& setup, FitOutcome& outcome);

}  // namespace korvelan::batch
