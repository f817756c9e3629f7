#pragma once
// The refit of a profile interval (fit/ProfileIntervals.h) by the
// trust-region engine.

#include "fit/ProfileIntervals.h"
#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan {

ProfileRefit TrustRegionProfileRefit(const TrustRegionOptions& options);

}  // namespace korvelan
