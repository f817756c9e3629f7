#include "output/FigureTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvelan {

namespace {

constexpr double kMarginFraction = 0.04;
// More ticks than a frame can label mean a step lost in rounding.
constexpr size_t kMostTicks = 100;
// Labels are written plainly between these magnitudes, with a power of ten
// outside them.
constexpr double kPlainAbove = 1e-3;
constexpr double kPlainBelow = 1e5;

const char* const kSuperscript[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};

std::string Superscript(int n) {
  std::string out = n < 0 ? "⁻" : "";
  for (char c : std::to_string(n < 0 ? -n : n)) out += kSuperscript[c - '0'];
  return out;
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

int FloorLog10(double v) {
  return static_cast<int>(std::floor(std::log10(v) + 1e-9));
}

// Values k * step from the first at or above low to the last at or below high.
std::vector<double> Multiples(double low, double high, double step) {
  std::vector<double> values;
  // A span beyond the doubles (from -1E308 to 1E308) has no graduation.
  if (!std::isfinite(step) || !(step > 0)) return values;
  const double first = std::ceil(low / step - 1e-9);
  for (double k = first; k * step <= high + step * 1e-9 && values.size() <= kMostTicks; ++k) {
    const double v = k * step;
    values.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
  }
  return values;
}

// The exponent the labels of these values share: none when the largest
// magnitude reads well plainly.
int SharedExponent(const std::vector<double>& values) {
  double largest = 0;
  for (double v : values) largest = std::max(largest, std::fabs(v));
  if (largest == 0 || (largest >= kPlainAbove && largest < kPlainBelow)) return 0;
  return FloorLog10(largest);
}

std::vector<AxisTick> Labelled(const std::vector<double>& values, double step) {
  const int exponent = SharedExponent(values);
  std::vector<AxisTick> ticks;
  for (double v : values) ticks.push_back({v, TickLabel(v, step, exponent)});
  return ticks;
}

// Decades (every `every` of them) and, when there are few, 2 and 5 between.
std::vector<AxisTick> LogTicks(double low, double high) {
  const double decades = std::log10(high) - std::log10(low);
  std::vector<AxisTick> ticks;
  if (decades < 1) {
    // Less than a decade: a linear graduation reads better.
    const double step = NiceStep(high - low, 4);
    return Labelled(Multiples(low, high, step), step);
  }
  const int every = decades > 10 ? static_cast<int>(std::ceil(decades / 8)) : 1;
  const bool with_2_5 = decades < 2.5;
  const int first = FloorLog10(low);
  const int last = FloorLog10(high) + 1;
  for (int e = first; e <= last; ++e) {
    if (e % every != 0) continue;
    for (int m : {1, 2, 5}) {
      if (m != 1 && !with_2_5) continue;
      const double v = m * std::pow(10.0, e);
      if (v < low * (1 - 1e-9) || v > high * (1 + 1e-9)) continue;
      const bool plain = e >= -3 && e <= 4;
      std::string label = plain    ? TickLabel(v, std::pow(10.0, e), 0)
                          : m == 1 ? "10" + Superscript(e)
                                   : std::to_string(m) + TimesTenTo(e);
      ticks.push_back({v, label});
    }
  }
  return ticks;
}

// The minor ticks of a log axis of at most a few decades (beyond, they
// would crowd into a grey band).
std::vector<double> MinorLogTicks(double low, double high, const std::vector<AxisTick>& ticks) {
  std::vector<double> minor;
  const double decades = std::log10(high) - std::log10(low);
  if (decades < 1 || decades > 6) return minor;
  for (int e = FloorLog10(low); e <= FloorLog10(high); ++e)
    for (int m = 2; m <= 9; ++m) {
      const double v = m * std::pow(10.0, e);
      if (v < low || v > high) continue;
      const bool labelled = std::any_of(ticks.begin(), ticks.end(), [v](const AxisTick& t) {
        return std::fabs(t.value - v) <= v * 1e-9;
      });
      if (!labelled) minor.push_back(v);
    }
  return minor;
}

}  // namespace

double FigureAxis::Fraction(double v) const {
  if (log) return (std::log10(v) - std::log10(low)) / (std::log10(high) - std::log10(low));
  return (v - low) / (high - low);
}

double FigureAxis::ValueAt(double fraction) const {
  if (log) return std::pow(10.0, std::log10(low) + fraction * (std::log10(high) - std::log10(low)));
  return low + fraction * (high - low);
}

double NiceStep(double span, int intervals) {
  const double raw = span / std::max(intervals, 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw * (1 - 1e-9)) return m * power;
  return 10 * power;
}

FigureRange SnugRange(double low, double high, bool log) {
  if (log) {
    const FigureRange decades = SnugRange(std::log10(low), std::log10(high), false);
    return {std::pow(10.0, decades.low), std::pow(10.0, decades.high)};
  }
  if (high == low) {
    const double pad = low == 0 ? 1 : std::fabs(low) * 0.1;
    return {low - pad, high + pad};
  }
  const double margin = (high - low) * kMarginFraction;
  return {low - margin, high + margin};
}

FigureAxis MakeAxis(double low, double high, bool log, int intervals) {
  FigureAxis axis;
  axis.low = low;
  axis.high = high;
  axis.log = log;
  if (log) {
    axis.ticks = LogTicks(low, high);
    axis.minor = MinorLogTicks(low, high, axis.ticks);
  } else {
    const double step = NiceStep(high - low, intervals);
    axis.ticks = Labelled(Multiples(low, high, step), step);
  }
  return axis;
}

std::string TickLabel(double value, double step, int exponent) {
  if (value == 0) return "0";
  const int step_power = FloorLog10(step);
  if (exponent == 0) return Fixed(value, std::max(0, -step_power));
  const double mantissa = value / std::pow(10.0, exponent);
  return Fixed(mantissa, std::max(0, exponent - step_power)) + TimesTenTo(exponent);
}

std::string TimesTenTo(int exponent) {
  return "×10" + Superscript(exponent);
}

}  // namespace korvelan
