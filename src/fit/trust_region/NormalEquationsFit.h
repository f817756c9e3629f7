#pragma once
// Levenberg-Marquardt on the normal equations for the fits without bounds,
// robust loss or errors in x, of any size: the steps of ceres::TinySolver
// (Jacobi scaling, its trust-region radius and stops), with J^T J and J^T r
// gathered block by block of points over the threads (BlockAccumulation.h),
// J never stored. Where the sum of squares changes by its rounding alone,
// Gauss-Newton steps take the parameters on to full precision: by the QR
// factorisation of [J r] (gathered the same way), or for many points, where
// the normal equations are well conditioned, from those. A fit that ends where an
// adjusted parameter has no effect at any point (a plateau, not a minimum) is
// run again from the start with smaller first steps.

#include <cstdint>
#include <vector>

#include "fit/CurveResiduals.h"
#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan {

// Adjusts `parameters` (the start in, the result out; the whole vector) to
// the residuals. When F or a partial has no value at the start, the
// evaluator's number is in `start_error` and the summary says nothing more;
// otherwise the summary's status is kConverged, kDoubtful (the iteration
// limit) or kOverflow (a sum of squares beyond a double at the start).
TrustRegionSummary NormalEquationsFit(const CurveResiduals& residuals,
                                      std::vector<double>& parameters,
                                      const TrustRegionOptions& options, int16_t& start_error);

// The threads a fit of n points and m adjusted parameters takes: as many
// as asked (0: every core), fewer where each would have too little work.
int NormalEquationsThreads(int asked, size_t n, size_t m);

}  // namespace korvelan
