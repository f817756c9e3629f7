#pragma once
// The plot command's picture, in one of two styles:
// - the figure (the default): one or more data sets with their error bars,
//   their curves and fitted coefficients, on axes of its own, as PNG, PDF or
//   SVG (output/Figure.h);
// - the screen (--style screen, and always for .bmp): the graph viewer's
//   picture (frame, graduations, points, curve, titles, coefficients, and
//   the distance when a fit stands) drawn by the viewer's own code on a
//   headless PC, as PNG, SVG or PDF, or the program's bitmap export in
//   either layout.

#include <string>
#include <vector>

#include "batch/BatchData.h"
#include "batch/BatchExit.h"
#include "batch/BatchFormula.h"
#include "batch/BatchRequest.h"
#include "fit/FitStatistics.h"

namespace korvelan::batch {

// One data set and what is drawn with it.
struct PlotInput {
  const BatchData* data = nullptr;
  bool has_formula = false;
  CoefficientSetup coefficients;  // compiled formula, values and flags
  bool fitted = false;            // a fit stands: the distance is shown
  double distance = 0;
  bool has_statistics = false;  // the fit's standard errors, for the legend
  FitStatistics statistics;
};

// Writes the picture of the sets to the request's output, its kind from the
// extension (.png, .svg, .pdf, .bmp in any case). The screen draws one set
// of at most 100 points (the program's table).
BatchError RenderPlot(const std::vector<PlotInput>& sets, const Request& request);

}  // namespace korvelan::batch
