#pragma once
// --starts N: the trust-region fit from the given start and N more drawn
// around it (fit/trust_region/MultiStart.h), the best kept; its diagnostics
// count every start's evaluations.

#include <span>
#include <string>
#include <vector>

#include "batch/BatchFit.h"
#include "fit/CurveFitProblem.h"
#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan::batch {

// The best fit's parameters into `parameters`, its summary, diagnostics
// and the starts' counts into `outcome`.
void FitFromStarts(const CurveFitProblem& problem, std::vector<double>& parameters,
                   const FitOptions& options, const TrustRegionOptions& fit,
                   std::span<const std::string> names, FitOutcome& outcome);

}  // namespace korvelan::batch
