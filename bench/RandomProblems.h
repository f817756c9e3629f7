#pragma once
// A seeded generator of random curve-fitting problems in seven families
// (exponentials, biexponentials, Gaussians, sines, rationals, logistics, power
// laws): true coefficients drawn in a plausible range, points with a small
// noise, and a start 10x off every true value (multiplied or divided by 10 at
// random). The same seed gives the same problems on every library
// (std::mt19937_64 with our own mapping). The peer script
// bench/peers/scipy_multistart.py holds the same seven formulas.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fit/CurveModel.h"

namespace korvelan::bench {

enum class Family : int {
  kExponential,
  kBiexponential,
  kGaussian,
  kSine,
  kRational,
  kLogistic,
  kPower
};
inline constexpr int kFamilies = 7;

inline const char* FamilyName(Family f) {
  static const char* const names[kFamilies] = {"exponential", "biexponential", "gaussian", "sine",
                                               "rational",    "logistic",      "power"};
  return names[static_cast<int>(f)];
}

// F and its partials for one family; false when F has no finite value.
inline bool FamilyValue(Family f, double x, const double* p, double& value, double* g) {
  switch (f) {
    case Family::kExponential: {  // a exp(-b x) + c
      const double e = std::exp(-p[1] * x);
      value = p[0] * e + p[2];
      if (g) g[0] = e, g[1] = -p[0] * x * e, g[2] = 1;
      break;
    }
    case Family::kBiexponential: {  // a exp(-b x) + c exp(-d x)
      const double e1 = std::exp(-p[1] * x), e2 = std::exp(-p[3] * x);
      value = p[0] * e1 + p[2] * e2;
      if (g) g[0] = e1, g[1] = -p[0] * x * e1, g[2] = e2, g[3] = -p[2] * x * e2;
      break;
    }
    case Family::kGaussian: {  // a exp(-(x - m)^2 / (2 s^2)) + c
      const double z = (x - p[1]) / p[2], e = std::exp(-0.5 * z * z);
      value = p[0] * e + p[3];
      if (g) g[0] = e, g[1] = p[0] * e * z / p[2], g[2] = p[0] * e * z * z / p[2], g[3] = 1;
      break;
    }
    case Family::kSine: {  // a sin(w x + phi) + c
      const double s = std::sin(p[1] * x + p[2]), c = std::cos(p[1] * x + p[2]);
      value = p[0] * s + p[3];
      if (g) g[0] = s, g[1] = p[0] * x * c, g[2] = p[0] * c, g[3] = 1;
      break;
    }
    case Family::kRational: {  // (a + b x) / (1 + c x)
      const double d = 1 + p[2] * x;
      value = (p[0] + p[1] * x) / d;
      if (g) g[0] = 1 / d, g[1] = x / d, g[2] = -x * value / d;
      break;
    }
    case Family::kLogistic: {  // a / (1 + exp(-k (x - x0)))
      const double e = std::exp(-p[1] * (x - p[2])), d = 1 + e;
      value = p[0] / d;
      const double dd = p[0] * e / (d * d);
      if (g) g[0] = 1 / d, g[1] = dd * (x - p[2]), g[2] = -dd * p[1];
      break;
    }
    case Family::kPower: {  // a x^b + c
      const double xb = std::pow(x, p[1]);
      value = p[0] * xb + p[2];
      if (g) g[0] = xb, g[1] = p[0] * xb * std::log(x), g[2] = 1;
      break;
    }
  }
  if (!std::isfinite(value)) return false;
  if (g != nullptr)
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(g[k])) return false;
  return true;
}

inline size_t FamilyCoefficients(Family f) {
  return f == Family::kBiexponential || f == Family::kGaussian || f == Family::kSine ? 4 : 3;
}

class FamilyModel : public CurveModel {
 public:
  explicit FamilyModel(Family f) : family_(f) {}
  size_t CoefficientCount() const override { return FamilyCoefficients(family_); }
  size_t Evaluate(std::span<const double> xs, std::span<const double> p, std::span<double> values,
                  std::span<const size_t> columns, std::span<double> jacobian,
                  int16_t& error) const override {
    const size_t n = xs.size();
    double g[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
      if (!FamilyValue(family_, xs[i], p.data(), values[i], columns.empty() ? nullptr : g)) {
        error = 21;  // the evaluator's overflow
        return i;
      }
      for (size_t c = 0; c < columns.size(); ++c) jacobian[c * n + i] = g[columns[c]];
    }
    error = 0;
    return n;
  }

 private:
  Family family_;
};

struct RandomProblem {
  Family family;
  std::vector<double> truth, start, x, y;
};

// [0, 1) from the generator's 53 high bits.
inline double UnitDraw(std::mt19937_64& g) {
  return static_cast<double>(g() >> 11) * 0x1.0p-53;
}
inline double Between(std::mt19937_64& g, double low, double high) {
  return low + UnitDraw(g) * (high - low);
}

// Problem i of the seed's sequence: family i mod 7, `points` points.
inline std::vector<RandomProblem> RandomProblems(int count, uint64_t seed, int points = 40) {
  struct Ranges {
    double x_low, x_high;
    std::vector<std::pair<double, double>> p;
  };
  const Ranges ranges[kFamilies] = {
      {0, 5, {{1, 5}, {0.3, 2}, {0.1, 1}}},
      {0, 8, {{1, 4}, {0.1, 0.5}, {1, 4}, {1.5, 4}}},
      {0, 10, {{2, 6}, {3, 7}, {0.5, 1.5}, {0.1, 0.5}}},
      {0, 10, {{1, 3}, {0.5, 2}, {0.2, 1.2}, {0.5, 2}}},
      {0, 10, {{0.5, 2}, {1, 3}, {0.2, 1}}},
      {0, 10, {{2, 5}, {0.5, 2}, {3, 7}}},
      {0.5, 10, {{0.5, 2}, {0.5, 1.5}, {0.1, 1}}},
  };
  std::mt19937_64 g(seed);
  std::vector<RandomProblem> problems;
  for (int i = 0; i < count; ++i) {
    RandomProblem p;
    p.family = static_cast<Family>(i % kFamilies);
    const Ranges& r = ranges[i % kFamilies];
    for (const auto& [low, high] : r.p) p.truth.push_back(Between(g, low, high));
    for (double v : p.truth) p.start.push_back(g() & 1 ? v * 10 : v / 10);
    const int n = points;
    double scale = 0;
    for (int j = 0; j < n; ++j) {
      p.x.push_back(r.x_low + (r.x_high - r.x_low) * j / (n - 1));
      double v = 0;
      FamilyValue(p.family, p.x.back(), p.truth.data(), v, nullptr);
      p.y.push_back(v);
      scale = std::max(scale, std::fabs(v));
    }
    // Noise of 1% of the largest value: the sum of three uniforms, nearly
    // normal.
    for (double& v : p.y) v += 0.01 * scale * (UnitDraw(g) + UnitDraw(g) + UnitDraw(g) - 1.5);
    problems.push_back(std::move(p));
  }
  return problems;
}

}  // namespace korvelan::bench
