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

#include <optional>
#include <string>
#include <vector>

#include "batch/BatchData.h"
#include "batch/BatchExit.h"
#include "batch/BatchFormula.h"
#include "batch/BatchRequest.h"
#include "formula/WideFormula.h"
#include "output/Figure.h"

namespace korvelan::batch {

// One data set and what is drawn with it.
struct PlotInput {
  const BatchData* data = nullptr;
  // The formula, if any: in the program's form the viewer shows it with its
  // letters' values (`coefficients`, its compiled formula the program's
  // one); a formula with names is drawn from the wide form with `values`,
  // without the letters' legend.
  const WideFormula* formula = nullptr;
  bool program_form = false;
  CoefficientSetup coefficients;
  std::vector<double> values;
  bool fitted = false;  // a fit stands: the distance is shown
  double distance = 0;
  // In the formula's order, for the figure's legend: the fixed ones, and
  // the standard errors a fit gave.
  std::vector<bool> fixed;
  std::vector<std::optional<double>> errors;
  // --band: the fit's bands over the set's points.
  std::optional<FigureBand> confidence, prediction;
};

// Writes the picture of the sets to the request's output, its kind from the
// extension (.png, .svg, .pdf, .bmp in any case). The screen draws one set
// of at most 100 points (the program's table); its bitmap shows only a
// formula of the program (the letters A..F).
BatchError RenderPlot(const std::vector<PlotInput>& sets, const Request& request);

}  // namespace korvelan::batch
