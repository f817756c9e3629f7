#pragma once
// The bands of `plot --band`: for each data set, the confidence band of the
// fitted curve (and the prediction band with --prediction-band) at the
// fit's result, by the delta method of fit/ConfidenceBands.h, over the
// set's range of x, as the figure shades them.

#include <optional>
#include <string>
#include <vector>

#include "batch/BatchExit.h"
#include "batch/BatchFit.h"
#include "batch/BatchRequest.h"
#include "output/Figure.h"

namespace korvelan::batch {

// How many abscissae a band is computed at: its edges are straight between
// them, and 400 leave no visible corner at a figure's resolution.
inline constexpr size_t kPlotBandPoints = 400;

struct PlotBands {
  std::vector<std::optional<FigureBand>> confidence, prediction;  // one per set
  std::vector<std::string> notes;                                 // UTF-8: why a set has no band
};

// The bands of the sets of `input` at the fit `outcome` (which did not
// fail), at the request's level; abscissae evenly spaced, or geometrically
// on a logarithmic x axis.
BatchError ComputePlotBands(const Request& request, const FitInput& input,
                            const FitOutcome& outcome, PlotBands& bands);

}  // namespace korvelan::batch
