#include "fit/StudentQuantiles.h"

#include <cmath>
#include <limits>

namespace korvelan {
namespace {

constexpr double kTiny = 1e-300;

// The continued fraction of I_x(a, b) (modified Lentz), which converges fast
// for x < (a + 1) / (a + b + 2).
double BetaContinuedFraction(double a, double b, double x) {
  const double qab = a + b, qap = a + 1, qam = a - 1;
  double c = 1, d = 1 - qab * x / qap;
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 100000; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < 2e-16) break;
  }
  return h;
}

// The tail of Stirling's series of ln Gamma(z), z >= 10.
double StirlingTail(double z) {
  const double z2 = z * z;
  return (1.0 / 12 - (1.0 / 360 - (1.0 / 1260 - 1.0 / (1680 * z2)) / z2) / z2) / z;
}

// ln Gamma(a + b) - ln Gamma(a) - ln Gamma(b): for a large degree of freedom
// the difference of two large lgamma loses the digits that matter, and the
// ratio Gamma(a + b) / Gamma(a) by Stirling's series keeps them.
double LogInverseBeta(double a, double b) {
  if (a < b) std::swap(a, b);
  if (a < 10) return std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b);
  const double log_ratio = (a - 0.5) * std::log1p(b / a) + b * std::log(a + b) - b +
                           StirlingTail(a + b) - StirlingTail(a);
  return log_ratio - std::lgamma(b);
}

// I_x(a, b) with ln x and ln(1 - x) given apart, so that a large a does not
// multiply the rounding of x.
double IncompleteBeta(double a, double b, double x, double log_x, double log_1mx) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double front = std::exp(LogInverseBeta(a, b) + a * log_x + b * log_1mx);
  if (x < (a + 1) / (a + b + 2)) return front * BetaContinuedFraction(a, b, x) / a;
  return 1 - front * BetaContinuedFraction(b, a, 1 - x) / b;
}

// P(T > t) for t >= 0 and P(|T| < t), each from the form that keeps its
// digits when it is small: I_{ndf/(ndf+t^2)}(ndf/2, 1/2) / 2 and
// I_{t^2/(ndf+t^2)}(1/2, ndf/2).
double UpperTail(double t, double ndf) {
  const double r = t * t / ndf;
  const double log1p_r = std::log1p(r);
  return 0.5 * IncompleteBeta(ndf / 2, 0.5, 1 / (1 + r), -log1p_r, std::log(r) - log1p_r);
}
double Central(double t, double ndf) {
  const double r = t * t / ndf;
  const double log1p_r = std::log1p(r);
  return IncompleteBeta(0.5, ndf / 2, r / (1 + r), std::log(r) - log1p_r, -log1p_r);
}

double StudentDensity(double t, double ndf) {
  const double log_norm = LogInverseBeta(ndf / 2, 0.5) - 0.5 * std::log(ndf);
  return std::exp(log_norm - (ndf + 1) / 2 * std::log1p(t * t / ndf));
}

// The t >= 0 whose upper tail is q (0 < q <= 1/2): safeguarded Newton on the
// upper tail when q is small, on the central probability 1 - 2q else.
double UpperTailQuantile(double q, double ndf) {
  const bool by_tail = q < 0.25;
  const double target = by_tail ? q : 1 - 2 * q;
  // f rises with t; its slope is the density (twice it, centrally).
  auto f = [&](double t) {
    return by_tail ? target - UpperTail(t, ndf) : Central(t, ndf) - target;
  };
  const double slope_factor = by_tail ? 1 : 2;
  double low = 0, high = 1;
  while (f(high) < 0 && high < 1e300) {
    low = high;
    high *= 2;
  }
  double t = 0.5 * (low + high);
  for (int i = 0; i < 200; ++i) {
    const double value = f(t);
    if (value == 0) return t;
    if (value < 0)
      low = t;
    else
      high = t;
    double next = t - value / (slope_factor * StudentDensity(t, ndf));
    if (!(next > low && next < high)) next = 0.5 * (low + high);
    if (std::fabs(next - t) <= 2 * std::numeric_limits<double>::epsilon() * std::fabs(next))
      return next;
    t = next;
  }
  return t;
}

}  // namespace

double RegularisedIncompleteBeta(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return IncompleteBeta(a, b, x, std::log(x), std::log1p(-x));
}

double StudentDistribution(double t, double ndf) {
  const double tail = UpperTail(std::fabs(t), ndf);
  return t >= 0 ? 1 - tail : tail;
}

std::optional<double> StudentQuantile(double p, double ndf) {
  if (!(p > 0 && p < 1 && ndf > 0 && std::isfinite(ndf))) return std::nullopt;
  if (p == 0.5) return 0.0;
  if (p > 0.5) return UpperTailQuantile(1 - p, ndf);
  return -UpperTailQuantile(p, ndf);
}

std::optional<double> TwoSidedStudentFactor(double level, double ndf) {
  if (!(level > 0 && level < 1 && ndf > 0 && std::isfinite(ndf))) return std::nullopt;
  // The upper tail (1 - level) / 2 directly: 1 - (1 + level) / 2 would lose
  // the digits of a level close to 1.
  return UpperTailQuantile((1 - level) / 2, ndf);
}

std::optional<double> FisherOneQuantile(double level, double ndf) {
  const std::optional<double> t = TwoSidedStudentFactor(level, ndf);
  if (!t) return std::nullopt;
  return *t * *t;
}

}  // namespace korvelan
