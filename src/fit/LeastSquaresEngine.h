#pragma once
// The Gauss-Newton fit of "Moindres Carrés": at each pass the normal
// equations of F linearised around the working coefficients, built from
// central-difference derivatives, solved by SolveLdl and added to the
// adjusted coefficients.

#include <cstdint>

#include "fit/FitProblem.h"

namespace korvelan {

// Adjusts the problem's adjusted coefficients to its points (unweighted), in
// at most options.pass_limit passes.
// - summary.distance: the relative distance sqrt(S / SY) computed at the
//   start of the last pass, before its correction was added (the returned
//   coefficients include it); options.start_distance when no pass measured.
//   The first pass's change is measured from options.start_distance.
// - summary.status: 0 when the distance changed by at most 5e-5 (or m is 0);
//   1 when pass_limit passes ran without that (or pass_limit < 1); 2 on an
//   exactly zero pivot or an adjusted set that ValidAdjustedSet refuses; 21
//   when a residual or a derivative exceeds 1e18 or the sum of squares 1e36;
//   22 when every ordinate is 0 (or there is no point); the evaluator's
//   number when F fails, also for a perturbed coefficient.
// - summary.passes: the passes begun; the criteria stay 0.
// On a fatal status the coefficients may hold a partial correction; the
// caller discards them.
FitSummary LeastSquaresEngine(const FitProblem& problem, CoefficientBlock& coefficients,
                              const EngineOptions& options);

}  // namespace korvelan
