#pragma once
// The axes of a figure: a snug range around the data, ticks at 1-2-5 steps
// (decades on a logarithmic axis) and their labels in a plain number format,
// with a power of ten in the label itself when the numbers are very large or
// very small.

#include <string>
#include <vector>

#include "output/Figure.h"

namespace korvelan {

struct AxisTick {
  double value = 0;
  std::string label;  // UTF-8
};

struct FigureAxis {
  double low = 0, high = 1;  // the ends of the frame, in data units
  bool log = false;
  std::vector<AxisTick> ticks;
  // Unlabelled ticks between the decades of a logarithmic axis (2 to 9
  // times each power of ten that is not a labelled tick).
  std::vector<double> minor;

  // Where v sits along the axis, 0 at `low` and 1 at `high` (beyond them
  // outside the frame); v > 0 on a logarithmic axis.
  double Fraction(double v) const;
  // The data value at a fraction of the axis.
  double ValueAt(double fraction) const;
};

// The step of 1, 2 or 5 times a power of ten that cuts `span` (> 0) into at
// most `intervals` (>= 1) intervals, the smallest such step.
double NiceStep(double span, int intervals);

// The data's extent [low, high] widened by a margin of 4 % of it on each
// side (of its decades on a logarithmic axis, where low > 0); a single value
// is given a range around it.
FigureRange SnugRange(double low, double high, bool log);

// The ticks between low and high (low < high; both > 0 when log), about
// `intervals` of them on a linear axis.
FigureAxis MakeAxis(double low, double high, bool log, int intervals);

// "×10" and the power in superscript digits ("×10⁻⁵"): how the figure
// writes a power of ten.
std::string TimesTenTo(int exponent);

// A tick value as its label, with the step that tells the decimals to show
// and the exponent of the labels (0: none, the number is written plainly).
std::string TickLabel(double value, double step, int exponent);

}  // namespace korvelan
