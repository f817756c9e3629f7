#include "plot/PlotScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Real6.h"
#include "state/AppState.h"

namespace korvelan {

namespace {

// Passes of the graduation loop after which the scale is taken as it is; two
// or three are enough for any limits the program can hold.
constexpr int kMaxPasses = 64;
// Spans closer than this to the magnitude of their limits cannot be told
// apart in a stored real (39 fraction bits): such an axis is widened.
constexpr double kRelativeResolution = 1e-12;
// A step within this relative distance of a mantissa's bound counts as on
// it, widened by the rounding of the span's subtraction: (XMax - XMin) / 8
// of a graduated scale, computed back, must give the same step again.
constexpr double kBoundTolerance = 1e-9;

// One axis of the scale being built.
struct AxisScale {
  double low = 0;
  double step = 1;
  double mantissa = 1;
  double power = 1;
  int16_t exponent = 0;
};

// The wanted margin around points spread over [low, high].
double AutoMargin(double low, double high) {
  double t = (std::fabs(low) + std::fabs(high)) * 0.001;
  double margin = (high - low > t) ? (high - low) * 0.1 : t;
  if (std::fabs(margin) < 1e-30) margin = 1;
  return margin;
}

// Graduation widens an axis by at most its span plus a step (the step is
// rounded up to at most twice itself, the lower limit moves down onto it), so
// wanted limits within a quarter of the largest real keep the graduated ones
// inside what a 6-byte real holds.
const double kLargestWantedLimit = kReal6Max / 4;

double FiniteLimit(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kLargestWantedLimit, kLargestWantedLimit);
}

// Makes the wanted limits of one axis usable by the graduation loop: finite,
// in order and far enough apart; otherwise they are replaced by a small span
// around their middle, as the automatic scale does for points that do not
// spread.
void SanitiseAxis(double& low, double& high) {
  low = FiniteLimit(low);
  high = FiniteLimit(high);
  double magnitude = std::max(std::fabs(low), std::fabs(high));
  double min_span = std::max(kReal6Min, magnitude * kRelativeResolution);
  if (high - low >= min_span) return;
  double middle = low / 2 + high / 2;
  double half = std::fabs(middle) * 0.001;
  if (half < 1e-30) half = 1;
  low = middle - half;
  high = middle + half;
}

// Brings the step s = (high - low) / intervals into (0.5, 5] by powers of ten, then rounds it up
// to the mantissa 1, 2, 2.5 or 5.
void ChooseStep(double low, double high, int intervals, AxisScale& axis) {
  double s = (high - low) / intervals;
  double rounding = 16 * std::numeric_limits<double>::epsilon() *
                    std::max(std::fabs(low), std::fabs(high)) / (high - low);
  const double tolerance = 1 + kBoundTolerance + rounding;
  axis.power = 1;
  axis.exponent = 0;
  const double low_bound = 0.5 * tolerance, high_bound = 5 * tolerance;
  do {
    if (s <= low_bound) {
      s *= 10;
      axis.power /= 10;
      --axis.exponent;
    }
    if (s > high_bound) {
      s /= 10;
      axis.power *= 10;
      ++axis.exponent;
    }
  } while (!(s > low_bound && s <= high_bound));
  if (s > 2.5 * tolerance)
    axis.mantissa = 5;
  else if (s > 2 * tolerance)
    axis.mantissa = 2.5;
  else if (s > 1 * tolerance)
    axis.mantissa = 2;
  else
    axis.mantissa = 1;
  axis.step = axis.mantissa * axis.power;
}

// The lower limit moved down onto a multiple of the step (Int truncates
// toward zero, so a negative limit off the grid goes one step further).
double SnapDown(double low, double step) {
  double q = low / step;
  if (low < 0 && std::trunc(q) * step != low) return std::trunc(q - 1) * step;
  return std::trunc(q) * step;
}

bool SameGrid(const AxisScale& a, const AxisScale& b) {
  return a.low == b.low && a.step == b.step;
}

}  // namespace

PlotScale& ThePlotScale() {
  static PlotScale scale;
  return scale;
}

WantedLimits AutoScaleLimits(const double* point_x, const double* point_y, int count) {
  double x_min = point_x[1], x_max = point_x[1];
  double y_min = point_y[1], y_max = point_y[1];
  for (int i = 1; i <= count; ++i) {
    if (point_x[i] < x_min) x_min = point_x[i];
    if (point_x[i] > x_max) x_max = point_x[i];
    if (point_y[i] < y_min) y_min = point_y[i];
    if (point_y[i] > y_max) y_max = point_y[i];
  }
  double x_margin = AutoMargin(x_min, x_max);
  double y_margin = AutoMargin(y_min, y_max);
  return {x_min - x_margin, x_max + x_margin, y_min - y_margin, y_max + y_margin};
}

PlotScale GraduateLimits(double x_low, double x_high, double y_low, double y_high) {
  SanitiseAxis(x_low, x_high);
  SanitiseAxis(y_low, y_high);
  AxisScale x, y;
  x.low = x_low;
  y.low = y_low;
  double test_x = x_low, test_y = y_low;
  for (int pass = 0; pass < kMaxPasses && (test_x < x_high || test_y < y_high); ++pass) {
    const AxisScale before_x = x, before_y = y;
    ChooseStep(x.low, x_high, kXIntervals, x);
    ChooseStep(y.low, y_high, kYIntervals, y);
    x.low = SnapDown(x.low, x.step);
    y.low = SnapDown(y.low, y.step);
    test_x = x.low + kXIntervals * x.step;
    test_y = y.low + kYIntervals * y.step;
    // A pass that changed nothing would be repeated identically: the upper
    // limits are then short of the wanted ones by rounding only.
    if (pass > 0 && SameGrid(x, before_x) && SameGrid(y, before_y)) break;
  }
  PlotScale s;
  s.XMin = x.low;
  s.YMin = y.low;
  s.XStep = x.step;
  s.YStep = y.step;
  s.XMantissa = x.mantissa;
  s.YMantissa = y.mantissa;
  s.XPower = x.power;
  s.YPower = y.power;
  s.XExponent = x.exponent;
  s.YExponent = y.exponent;
  s.XMax = test_x;
  s.YMax = test_y;
  return s;
}

void AdjustScale(double x_low, double x_high, double y_low, double y_high, double& x_max,
                 double& y_max) {
  PlotScale& scale = ThePlotScale();
  scale = GraduateLimits(x_low, x_high, y_low, y_high);
  x_max = scale.XMax;
  y_max = scale.YMax;
}

void ComputeAutoScale() {
  const AppState& app = App();
  WantedLimits w = AutoScaleLimits(app.PointX.data(), app.PointY.data(), app.PointCount);
  double x_max = 0, y_max = 0;
  AdjustScale(w.x_low, w.x_high, w.y_low, w.y_high, x_max, y_max);
}

}  // namespace korvelan
