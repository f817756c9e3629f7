#pragma once
// The Levenberg-Marquardt fit: each pass solves the damped normal equations
// (J^T J + lambda I) d = J^T r, tries the step, keeps or takes it back by the
// ratio of the actual to the predicted reduction of the sum of squares, and
// raises or lowers the damping lambda with that ratio.

#include <cstdint>
#include <functional>

#include "fit/FitProblem.h"

namespace korvelan {

// One pass as the engine saw it, for tests and measurements.
struct LmPassRecord {
  int16_t pass = 0;
  double reference_sum = 0;  // S the trial is compared with
  double trial_sum = 0;      // S trial
  double predicted = 0;      // the predicted reduction
  double gain_ratio = 0;     // after its substitutes
  double damping = 0;        // lambda after this pass's update
  bool accepted = false;
};
using LmPassObserver = std::function<void(const LmPassRecord&)>;

// Adjusts the problem's adjusted coefficients to its points (unweighted), in
// at most options.pass_limit passes;
// options.start_distance is not used. `observer`, when given, sees every
// pass.
// - summary.status: 0 when criterion 1 <= 1e10 and criterion 3 =
//   |S trial - S| <= 1e-10 hold on the same pass (the caller then writes
//   the criterion lines from the summary); 1 after pass_limit passes; 2 for
//   an adjusted set that ValidAdjustedSet refuses; 21 when a residual exceeds
//   1e18, a trial's sum of squares 1e36, or a guard of SolveCholesky
//   refuses; 22 when every ordinate is 0 (or there is no point); 87 when
//   PredictedReduction refuses a product; the evaluator's number when F
//   fails.
// - summary.distance: sqrt(S trial / SY) of the converging pass, or
//   sqrt(S / SY) at the returned coefficients after the limit; 0 on a fatal
//   status.
// - summary.passes, criterion1, criterion3: the passes begun and the
//   criteria of the last completed pass.
// On a fatal status the coefficients may hold a trial step; the caller
// discards them.
FitSummary LevenbergMarquardtEngine(const FitProblem& problem, CoefficientBlock& coefficients,
                                    const EngineOptions& options,
                                    const LmPassObserver* observer = nullptr);

}  // namespace korvelan
