#pragma once
// The Gauss-Newton fit of "Moindres Carrés": at each pass the normal
// equations of F linearised around the working coefficients, built from
// central-difference derivatives, solved by SolveLdl and added to the
// adjusted coefficients.

#include <cstdint>

#include "fit/FitModel.h"

namespace korvelan {

// Adjusts coefficients[adjusted[1..m]] to the points of the problem.
// - distance: set to 0 first when status comes in negative; on return the
//   relative distance sqrt(S / SY) computed at the start of the last pass,
//   before its correction was added (the returned coefficients include it).
// - status on return: 0 when the distance changed by at most 5e-5 (or m is
//   0); 1 when `limit` passes ran without that (or limit < 1); 2 on an exactly
//   zero pivot; 21 when a residual or a derivative exceeds 1e18 or the sum of
//   squares 1e36; 22 when every ordinate is 0 (or there is no point); the
//   evaluator's number when F fails, also for a perturbed coefficient.
// `count` is not used. On a fatal status the coefficients may hold a partial
// correction; the caller discards them.
void LeastSquaresEngine(const FitProblem& problem, CoefficientBlock& coefficients, int16_t count,
                        AdjustedList adjusted, int16_t m, double& distance, int16_t limit,
                        int16_t& status, EngineReport* report = nullptr);

}  // namespace korvelan
