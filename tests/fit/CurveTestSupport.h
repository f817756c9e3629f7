#pragma once
// Hand-written CurveModels for the tests of the trust-region engine and its
// statistics, and a way to ask Debian's Python (scipy) for a reference
// computed at test time from the same points.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fit/CurveModel.h"

namespace korvelan::curvetest {

// F(x; p) and its partials given by one function that writes F and, when
// `gradient` is not null, dF/dp[0..k) into it. It may set error to an
// evaluator number (0 on entry).
class FunctionCurve : public CurveModel {
 public:
  using Fn = std::function<double(double x, const double* p, double* gradient, int16_t& error)>;
  FunctionCurve(size_t k, Fn fn) : k_(k), fn_(std::move(fn)) {}
  size_t CoefficientCount() const override { return k_; }
  size_t Evaluate(std::span<const double> xs, std::span<const double> p, std::span<double> values,
                  std::span<const size_t> columns, std::span<double> jacobian,
                  int16_t& error) const override {
    std::vector<double> gradient(k_);
    const size_t n = xs.size();
    for (size_t i = 0; i < n; ++i) {
      error = 0;
      values[i] = fn_(xs[i], p.data(), columns.empty() ? nullptr : gradient.data(), error);
      if (error != 0) return i;
      for (size_t c = 0; c < columns.size(); ++c) jacobian[c * n + i] = gradient[columns[c]];
    }
    error = 0;
    return n;
  }

 private:
  size_t k_;
  Fn fn_;
};

// Two Gaussians on a gently curved line, k = 9: p = {a1, m1, s1, a2, m2,
// s2, slope, intercept, curvature}, F = sum a exp(-(x-m)^2 / (2 s^2)) +
// slope x + intercept + curvature x^2.
inline double TwoGaussiansAndLine(double x, const double* p, double* g, int16_t&) {
  double f = p[6] * x + p[7] + p[8] * x * x;
  if (g != nullptr) {
    g[6] = x;
    g[7] = 1;
    g[8] = x * x;
  }
  for (int peak = 0; peak < 2; ++peak) {
    const double a = p[3 * peak], m = p[3 * peak + 1], s = p[3 * peak + 2];
    const double z = (x - m) / s, e = std::exp(-0.5 * z * z);
    f += a * e;
    if (g == nullptr) continue;
    g[3 * peak] = e;
    g[3 * peak + 1] = a * e * z / s;
    g[3 * peak + 2] = a * e * z * z / s;
  }
  return f;
}

// A deterministic noise in [-amplitude, amplitude].
class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed) {}
  double Next(double amplitude) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(state_ >> 11) / 9007199254740992.0 - 0.5) * 2 * amplitude;
  }

 private:
  uint64_t state_;
};

// Runs `script` (tests/fit/<script>) with Debian's Python on the text
// `input` and gives the numbers it prints, whitespace separated. Empty when
// it could not run.
inline std::vector<double> PythonNumbers(const std::string& script, const std::string& input,
                                         const std::string& scratch_name) {
  // The process's own file: other test processes (of other builds too) may
  // run the same test at the same time.
  const std::string in = ::testing::TempDir() + std::to_string(getpid()) + "-" + scratch_name;
  {
    std::ofstream out(in);
    out << input;
  }
  const std::string command =
      std::string(KORVELAN_PYTHON) + " " + KORVELAN_TEST_DATA_DIR + "/../fit/" + script + " " + in;
  std::vector<double> numbers;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return numbers;
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  const int status = pclose(pipe);
  std::remove(in.c_str());
  if (status != 0) return {};
  std::istringstream words(text);
  for (double v; words >> v;) numbers.push_back(v);
  return numbers;
}

// The digits of a number for a script: every bit of the double.
inline std::string Exact(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

}  // namespace korvelan::curvetest
