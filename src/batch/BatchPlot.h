#pragma once
// The plot command's picture: the graph viewer's screen (frame,
// graduations, points, curve, titles, coefficients, and the distance when a
// fit stands) drawn by the viewer's own code on a headless PC, written as
// PNG, SVG or PDF, or the program's bitmap export in either layout (.bmp).

#include <string>

#include "batch/BatchData.h"
#include "batch/BatchExit.h"
#include "batch/BatchFormula.h"

namespace korvelan::batch {

struct PlotInput {
  const BatchData* data = nullptr;
  bool has_formula = false;
  CoefficientSetup coefficients;  // compiled formula, values and flags
  bool fitted = false;            // a fit stands: the distance is shown
  double distance = 0;
};

// Writes the picture to `path`, its kind from the extension (.png, .svg,
// .pdf, .bmp in any case); `layout` 'H' or 'V' for .bmp. More than 100
// points (the program's table) are refused.
BatchError RenderPlot(const PlotInput& input, const std::string& path, char layout);

}  // namespace korvelan::batch
