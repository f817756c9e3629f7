#pragma once
// The refits of a profile interval (fit/ProfileIntervals.h): by the
// trust-region engine, or with errors in x by the orthogonal distance fit,
// whose sum of squares takes in the shifts of x.

#include <span>

#include "fit/ProfileIntervals.h"
#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan {

ProfileRefit TrustRegionProfileRefit(const TrustRegionOptions& options);

// For the problem's one set with sigma of x per point (`sigma_x`, which
// outlives the refit; empty: 1): S = sum (y - F(x+d))^2/sy^2 + d^2/sx^2 at the
// shifts d of the refit.
ProfileRefit OrthogonalDistanceProfileRefit(std::span<const double> sigma_x,
                                            const TrustRegionOptions& options);

}  // namespace korvelan
