#pragma once
// The trust-region engine ("tr", the batch mode's default): Levenberg-Marquardt on
// the exact Jacobian of the formula through Ceres Solver. Small problems
// without bounds run in ceres::TinySolver; bounds, or many points, run in
// ceres::Solver (dense QR, or the normal equations for many points; the
// points split into blocks evaluated over all cores). Fixed coefficients do
// not move. An evaluation error at a trial point rejects that step; at the
// start it ends the fit. TinySolver's fit ends where the sum of squares
// changes by its rounding alone, and Gauss-Newton steps take the
// coefficients on to full precision from there. A TinySolver fit that ends
// where an adjusted coefficient has no effect at any point (a plateau, not a
// minimum) is run again from the start with smaller first steps.

#include <array>
#include <cstddef>
#include <cstdint>

#include "fit/trust_region/FormulaResiduals.h"

namespace korvelan {

struct TrustRegionOptions {
  // A safety net against a fit that does not converge: a slow crawl along a
  // curved valley (NIST MGH17 from its first start) may take several hundred.
  int max_iterations = 1000;
  std::array<Bound, kMaxCoefficients> bounds{};  // by index in the block
  bool any_bound = false;
  // More points than this go to ceres::Solver even without bounds.
  size_t large_problem = 30000;
  // Threads for ceres::Solver; 0 means every core.
  int threads = 0;
};

// The summary of every engine (status: fitstatus::kConverged, kDoubtful for
// the iteration limit, kOverflow for a result that is not finite or a
// solver failure, or the evaluator's number when F has no value at the
// start; passes: the iterations; the distance and the criteria stay 0), and
// which solver ran.
struct TrustRegionSummary : FitSummary {
  bool full_solver = false;  // ceres::Solver rather than TinySolver
};

// Adjusts the problem's adjusted coefficients to its points, weighted by
// 1/sigma when they have sigma; `partials` gives the exact derivatives of
// the problem's model (a CompiledFormulaModel is both). On a fatal status
// the coefficients are those of the start.
TrustRegionSummary TrustRegionFit(const FitProblem& problem, const JacobianSource& partials,
                                  CoefficientBlock& coefficients,
                                  const TrustRegionOptions& options);

}  // namespace korvelan
