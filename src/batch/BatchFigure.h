#pragma once
// The figure of `plot` (its default style): the data sets, their curves
// with the coefficients they were drawn with, the legend lines, the
// residuals, as the plot options describe them, drawn by output/Figure.h
// and written through the batch mode's safe write.

#include <optional>
#include <string>
#include <vector>

#include "batch/BatchData.h"
#include "batch/BatchExit.h"
#include "batch/BatchRequest.h"
#include "output/Figure.h"

namespace korvelan::batch {

struct FigureCoefficient {
  std::string name;
  double value = 0;
  bool fixed = false;
  std::optional<double> standard_error;  // after a fit, when it has one
};

// One data set as the figure shows it: its points, and F with the
// coefficients it is drawn with (no curve when `curve` is empty).
struct FigureSet {
  const BatchData* data = nullptr;
  FigureCurve curve;
  std::string formula;  // UTF-8, as the legend shows it
  std::vector<FigureCoefficient> coefficients;
  std::optional<FigureBand> confidence, prediction;
};

// A value with its standard error as papers print them: the error to two
// significant digits and the value to the same decimal, with a shared power
// of ten for very large or small values ("2.0010 ± 0.0072",
// "(3.20 ± 0.11)×10⁻⁷"), the value to 6 digits when the error is below
// its ninth digit ("1 ± 4.8×10⁻¹⁵"); the value alone without an error.
std::string ValueWithError(double value, double standard_error);

// The legend lines of a set: its file name (without its folders) when there
// are several sets, the formula, and each coefficient's value (± its
// standard error after a fit, "fixe" for a fixed one).
std::vector<std::string> LegendLines(const FigureSet& set, bool with_name);

// The figure the request asks for, for the output's format.
BatchError DescribeFigure(const std::vector<FigureSet>& sets, const Request& request,
                          FigureFormat format, Figure& figure);

// Draws the figure and writes it to the request's output.
BatchError RenderFigurePlot(const std::vector<FigureSet>& sets, const Request& request);

}  // namespace korvelan::batch
