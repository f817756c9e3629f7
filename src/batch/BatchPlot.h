#pragma once
// The plot command's picture: the graph viewer's screen (frame,
// graduations, points, curve, titles, coefficients, and the distance when a
// fit stands) drawn by the viewer's own code on a headless PC, written as
// PNG, SVG or PDF, or the program's bitmap export in either layout (.bmp).

#include <string>
#include <vector>

#include "batch/BatchData.h"
#include "batch/BatchExit.h"
#include "batch/BatchFormula.h"
#include "formula/WideFormula.h"

namespace korvelan::batch {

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
};

// Writes the picture to `path`, its kind from the extension (.png, .svg,
// .pdf, .bmp in any case); `layout` 'H' or 'V' for .bmp. More than 100
// points (the program's table) are refused, and so is a bitmap of a formula
// with names (the program's bitmap shows the letters only).
BatchError RenderPlot(const PlotInput& input, const std::string& path, char layout);

}  // namespace korvelan::batch
