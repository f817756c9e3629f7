#pragma once
// The batch fit's verdict from the diagnostics of its result
// (fit/FitDiagnostics.h): for tr, "converged" only when a convergence test
// ended the iterations and every free coefficient is determined (full
// numerical rank, finite values and standard errors); "degenerate" when the
// iterations ended but some are not. lm and mc keep the program's own
// verdict, the one the menus show; the diagnostics are added beside it.

#include <span>
#include <string>
#include <vector>

#include "batch/BatchFit.h"
#include "fit/CurveFitProblem.h"

namespace korvelan::batch {

// What the judgment reads, besides the outcome's summary and statistics.
struct JudgedFit {
  const CurveFitProblem& problem;
  std::span<const double> start;
  std::span<const double> parameters;
  int evaluations = 0;
  // With errors in x, the shift of each point of the one set: the judgment
  // is made at x + d, where the sum of squares of y is stationary in the
  // coefficients.
  std::span<const double> shifts{};
  // lm and mc: the verdict and its line stay those of the engine's status.
  bool program_verdict = false;
};

// Fills outcome.diagnostics (also after a failure: the termination) and,
// unless program_verdict, the verdict and its line from them.
void JudgeFit(const JudgedFit& fit, FitOutcome& outcome);

// The verdict and the exit code the diagnostics give.
void ApplyDiagnosticsVerdict(FitOutcome& outcome);

// The parameter is at one of its bounds at the result: no standard error.
bool ReportedAtBound(const FitOutcome& outcome, size_t parameter);

}  // namespace korvelan::batch
