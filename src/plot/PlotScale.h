#pragma once
// The scale of a plot: the axis limits and graduations that the viewer, the
// printed page and the bitmap share. A plot always has 8 graduation intervals
// along x and 4 along y; each step is a mantissa of 1, 2, 2.5 or 5 times a
// power of ten, and each lower limit a whole multiple of its step.

#include <cstdint>

namespace korvelan {

inline constexpr int kXIntervals = 8;
inline constexpr int kYIntervals = 4;

struct PlotScale {
  double XMin = 0;  // left edge of the frame, a multiple of XStep
  double YMin = 0;  // bottom edge of the frame, a multiple of YStep
  double XStep = 1;
  double YStep = 1;
  double XMantissa = 1;  // 1, 2, 2.5 or 5
  double YMantissa = 1;
  double XPower = 1;  // 10^XExponent, by repeated multiplication or division
  double YPower = 1;
  int16_t XExponent = 0;
  int16_t YExponent = 0;
  double XMax = 8;  // XMin + 8 * XStep, the right edge
  double YMax = 4;  // YMin + 4 * YStep, the top edge
};

// The one scale of the run, kept between the viewer and the outputs.
PlotScale& ThePlotScale();

// The wanted limits of an automatic scale: the extent of the points, widened
// by a tenth of it on each side (by 0.1 % of the summed magnitudes when the
// points do not spread, by 1 around the origin). `count` points from index 1.
struct WantedLimits {
  double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
};
WantedLimits AutoScaleLimits(const double* point_x, const double* point_y, int count);

// Graduates the wanted limits: the steps come from the spans, the lower
// limits snap down to a multiple of their step, and this is repeated until
// the 8 x and 4 y intervals reach the wanted upper limits. Always ends, also
// for limits that are not finite, reversed, equal or too close to resolve.
PlotScale GraduateLimits(double x_low, double x_high, double y_low, double y_high);

// GraduateLimits into ThePlotScale(); gives back the frame's upper edges.
void AdjustScale(double x_low, double x_high, double y_low, double y_high, double& x_max,
                 double& y_max);

// The automatic scale of the point table into ThePlotScale().
void ComputeAutoScale();

}  // namespace korvelan
