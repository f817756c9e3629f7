#include "plot/SmoothingCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvelan {

namespace {

using Table = std::array<double, kMaxPoints + 1>;

// One quadratic q1 x^2 + q2 x + q3.
struct Quadratic {
  double q1 = 0, q2 = 0, q3 = 0;
};

int UsableCount(int16_t count) {
  return std::clamp<int>(count, 0, kMaxPoints);
}

bool SomeAbscissaRepeats(const Table& x, int n) {
  for (int i = 1; i <= n - 1; ++i)
    for (int j = n; j >= i + 1; --j)
      if (x[static_cast<size_t>(i)] == x[static_cast<size_t>(j)]) return true;
  return false;
}

// The 3 x 3 determinant by the rule of Sarrus.
double Sarrus(double a11, double a12, double a13, double a21, double a22, double a23, double a31,
              double a32, double a33) {
  return a11 * a22 * a33 + a12 * a23 * a31 + a13 * a21 * a32 - a13 * a22 * a31 - a11 * a23 * a32 -
         a12 * a21 * a33;
}

// The parabola through (k1, w1), (k2, w2), (k3, w3), by Cramer's rule on the
// rows (u^2, u, 1) with u = k - k2, then written in the absolute abscissa.
// Measuring from the middle knot keeps the determinants exact enough for
// close abscissae far from zero (1000, 1000.01, 1000.02), where products of
// the absolute abscissae would cancel to noise. False when the determinant
// still comes out zero or a coefficient is not finite.
bool ParabolaThrough(double k1, double w1, double k2, double w2, double k3, double w3,
                     Quadratic& p) {
  const double u1 = k1 - k2, u2 = 0, u3 = k3 - k2;
  const double s1 = u1 * u1, s2 = u2 * u2, s3 = u3 * u3;
  const double d = Sarrus(s1, u1, 1, s2, u2, 1, s3, u3, 1);
  if (d == 0 || !std::isfinite(d)) return false;
  const double a = Sarrus(w1, u1, 1, w2, u2, 1, w3, u3, 1) / d;
  const double b = Sarrus(s1, w1, 1, s2, w2, 1, s3, w3, 1) / d;
  const double c = Sarrus(s1, u1, w1, s2, u2, w2, s3, u3, w3) / d;
  // a (x - k2)^2 + b (x - k2) + c
  p.q1 = a;
  p.q2 = b - 2 * a * k2;
  p.q3 = (a * k2 - b) * k2 + c;
  return std::isfinite(p.q1) && std::isfinite(p.q2) && std::isfinite(p.q3);
}

void SetInterval(SmoothingCurve& c, size_t k, const Quadratic& p, double weight) {
  c.SmoothQuadratic[k] = p.q1 * weight;
  c.SmoothLinear[k] = p.q2 * weight;
  c.SmoothConstant[k] = p.q3 * weight;
}

void AddHalf(SmoothingCurve& c, size_t k, const Quadratic& p) {
  c.SmoothQuadratic[k] += p.q1 / 2;
  c.SmoothLinear[k] += p.q2 / 2;
  c.SmoothConstant[k] += p.q3 / 2;
}

}  // namespace

SmoothingCurve& TheSmoothingCurve() {
  static SmoothingCurve curve;
  return curve;
}

int16_t SmoothPoints(const Table& x, const Table& y, int16_t count, SmoothingCurve& curve) {
  const int n = UsableCount(count);
  if (n < 3) return smooth_status::kTooFewPoints;
  if (SomeAbscissaRepeats(x, n)) return smooth_status::kEqualAbscissae;

  // Built on a copy so that a refusal leaves the last curve as it was.
  SmoothingCurve built = curve;
  Table& knots = built.SmoothKnots;
  Table w{};
  for (size_t i = 1; i <= static_cast<size_t>(n); ++i) {
    knots[i] = x[i];
    w[i] = y[i];
  }
  // Sort by exchange, each ordinate following its abscissa.
  for (size_t i = 1; i + 1 <= static_cast<size_t>(n); ++i)
    for (size_t j = static_cast<size_t>(n); j >= i + 1; --j)
      if (knots[i] > knots[j]) {
        std::swap(knots[i], knots[j]);
        std::swap(w[i], w[j]);
      }

  // Parabola i covers intervals i and i+1: the outer intervals take theirs
  // whole, an inner interval half of each of its two.
  const size_t last = static_cast<size_t>(n) - 2;
  for (size_t i = 1; i <= last; ++i) {
    Quadratic p;
    if (!ParabolaThrough(knots[i], w[i], knots[i + 1], w[i + 1], knots[i + 2], w[i + 2], p))
      return smooth_status::kPointsTooClose;
    if (i == 1)
      SetInterval(built, i, p, 1);
    else
      AddHalf(built, i, p);
    SetInterval(built, i + 1, p, i < last ? 0.5 : 1);
  }
  curve = built;
  return smooth_status::kBuilt;
}

double EvaluateSmoothing(const SmoothingCurve& curve, int16_t count, double t, int16_t& error) {
  error = kSmoothingOutsideKnots;
  const size_t n = static_cast<size_t>(UsableCount(count));
  for (size_t k = 1; k + 1 <= n; ++k) {
    if (!(curve.SmoothKnots[k] <= t && t <= curve.SmoothKnots[k + 1])) continue;
    const double value =
        curve.SmoothLinear[k] * t + curve.SmoothQuadratic[k] * (t * t) + curve.SmoothConstant[k];
    error = std::isfinite(value) ? 0 : kSmoothingNoFiniteValue;
    return error == 0 ? value : 0;
  }
  return 0;
}

}  // namespace korvelan
