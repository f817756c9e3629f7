#pragma once
// The trust-region engine ("tr", the batch mode's default): Levenberg-Marquardt
// on the exact Jacobian of a CurveModel, for any number of coefficients and
// one or several sets of points sharing some of them.
//
// The fit adjusts a vector of parameters (fit/CurveFitProblem.h): each set of
// points has the model's k coefficients mapped into it. Fixed parameters (a
// fixed flag, or equal bounds) do not move.
//
// Without bounds or robust loss, the fit runs on the normal equations,
// gathered block by block of points over the threads, J never stored
// (NormalEquationsFit.h: the steps of ceres::TinySolver); bounds or a robust
// loss run in ceres::Solver (FullSolve.h). An evaluation error at a trial
// point rejects that step; at the start it ends the fit. The steps end where
// the sum of squares changes by its rounding alone, and Gauss-Newton steps
// take the parameters on to full precision from there. A fit that ends where
// an adjusted parameter has no effect at any point (a plateau, not a minimum)
// is run again from the start with smaller first steps.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "fit/CurveFitProblem.h"
#include "fit/trust_region/RobustLoss.h"

namespace korvelan {

struct TrustRegionOptions {
  // A safety net against a fit that does not converge: a slow crawl along a
  // curved valley (NIST MGH17 from its first start) may take several hundred.
  int max_iterations = 1000;
  // More points than this (over all sets) go to ceres::Solver even without
  // bounds: none by default, the normal equations take any size (a
  // comparison of the two, or a test of ceres::Solver's path, sets it).
  size_t large_problem = std::numeric_limits<size_t>::max();
  // Threads, 0 meaning every core; a small fit takes fewer (one below a few
  // thousand points), its result the same whatever their number.
  int threads = 0;
  // A robust loss runs in ceres::Solver, each point a residual block of its
  // own (Ceres applies a loss to a block's whole squared norm).
  RobustLoss loss;
};

// The summary of every engine (status: fitstatus::kConverged, kDoubtful for
// the iteration limit, kOverflow for a result or a sum of squares that is not
// finite or a solver failure, kNoOrdinates for no point at all, kSingular for
// fewer points than adjusted parameters or a map or start that does not fit
// the problem, or the evaluator's number when F has no value at the start;
// passes: the iterations; the distance and the criteria stay 0), and which
// solver ran.
struct TrustRegionSummary : FitSummary {
  bool full_solver = false;  // ceres::Solver rather than the normal equations
};

// Adjusts `parameters` (the start in, the result out) to the problem's
// points, weighted by 1/sigma in each set that has sigma. On a fatal status
// the parameters are those of the start.
TrustRegionSummary TrustRegionFit(const CurveFitProblem& problem, std::vector<double>& parameters,
                                  const TrustRegionOptions& options);

}  // namespace korvelan
