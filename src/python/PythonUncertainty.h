#pragma once
// The confidence and prediction bands and the profile-likelihood intervals
// of a fit made from Python, at the coefficients it returned, on the same
// problem (fit/ConfidenceBands.h, fit/ProfileIntervals.h).

#include <span>
#include <vector>

#include "batch/BatchExit.h"
#include "fit/ConfidenceBands.h"
#include "fit/ProfileIntervals.h"
#include "python/PythonFit.h"

namespace korvelan::python {

// `parameters`: every coefficient's fitted value, in the formula's order.
batch::BatchError RunBand(const WideFormula& formula, const FitRequest& request,
                          std::span<const double> parameters, std::span<const double> xs,
                          const BandOptions& options, ConfidenceBand& band);

batch::BatchError RunProfile(const WideFormula& formula, const FitRequest& request,
                             std::span<const double> parameters, const ProfileOptions& options,
                             ProfileResult& profile);

}  // namespace korvelan::python
