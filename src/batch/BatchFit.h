#pragma once
// A batch fit from start to verdict: the method's own rules (the limits of
// the program's engines for mc and lm), one of fit/'s three engines, the
// statistics.

#include <cstdint>
#include <string>

#include "batch/BatchData.h"
#include "batch/BatchExit.h"
#include "batch/BatchFormula.h"
#include "batch/BatchRequest.h"
#include "fit/FitProblem.h"
#include "fit/FitStatistics.h"

namespace korvelan::batch {

enum class Verdict { kConverged, kDoubtful, kFailed };

struct FitOutcome {
  Method method = Method::kTrustRegion;
  Verdict verdict = Verdict::kFailed;
  std::string message;  // UTF-8: the fit command's verdict line
  size_t points = 0;
  FitSummary summary;             // the engine's
  CoefficientSetup coefficients;  // the result (the start after a failure)
  bool has_statistics = false;    // false after a failure
  FitStatistics statistics;       // at the result (no reported distance)
  double distance = 0;            // the engine's distance (mc, lm) or sqrt(S / SY) (tr)
  // The points as fitted (rounded to 6-byte reals for mc and lm).
  std::vector<double> x, y, sigma;
};

// "tr", "lm", "mc".
std::string MethodName(Method method);

// The exit code of a verdict: 0, kExitDoubtful or kExitFitFailed.
int ExitCodeOf(Verdict verdict);

// Fits `start` (compiled formula, values and flags) to the data. Refuses with
// kExitMethodRefused bounds, sigma or more than 100 points with mc and lm,
// with kExitTooFewPoints no point or fewer points than adjusted
// coefficients, and with kExitBadOption a start value outside its bounds.
BatchError RunBatchFit(const FitOptions& options, const BatchData& data,
                       const CoefficientSetup& start, FitOutcome& outcome);

}  // namespace korvelan::batch
