#pragma once
// The trust-region engine on the program's coefficient block: the model's
// coefficients are the block's first ones (A.. at 0..), the adjusted set says
// which move, the bounds are by index in the block. For the batch mode's fit
// of the program's formula (a ProgramFormulaCurve) and the tests that share
// its setup.

#include <span>

#include "fit/CurveModel.h"
#include "fit/FitProblem.h"
#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan {

// Adjusts the adjusted coefficients of `c` (among the model's
// CoefficientCount() first) to the points; `bounds` is empty or holds one
// Bound per coefficient of the block. On a fatal status `c` is unchanged.
TrustRegionSummary TrustRegionFitOfBlock(const CurveModel& model, FitPoints points,
                                         const AdjustedSet& adjusted, std::span<const Bound> bounds,
                                         CoefficientBlock& c, const TrustRegionOptions& options);

}  // namespace korvelan
