// Many starts: where the draws land, the global minimum found where the
// given start alone ends degenerate, and the same bits whatever the threads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fit/CurveTestSupport.h"
#include "fit/trust_region/MultiStart.h"

namespace korvelan {
namespace {

using curvetest::FunctionCurve;

double Biexponential(double x, const double* p, double* g, int16_t&) {
  const double e1 = std::exp(-p[1] * x), e2 = std::exp(-p[3] * x);
  if (g != nullptr) {
    g[0] = e1;
    g[1] = -p[0] * x * e1;
    g[2] = e2;
    g[3] = -p[2] * x * e2;
  }
  return p[0] * e1 + p[2] * e2;
}

struct BiexponentialPoints {
  std::vector<double> x, y;
  BiexponentialPoints() {
    curvetest::Noise noise(7);
    for (int i = 0; i < 30; ++i) {
      x.push_back(0.25 * i);
      y.push_back(3 * std::exp(-0.4 * x.back()) + 2 * std::exp(-2.5 * x.back()) + noise.Next(1e-3));
    }
  }
};

TEST(MultiStart, DrawsLandWhereTheyShould) {
  const FunctionCurve model(6, [](double, const double*, double*, int16_t&) { return 0.0; });
  const std::vector<CurveSet> sets = {CurveSet{}};
  // p1 bounded [2, 4]; p2 free, start -3; p3 free, start 0; p4 fixed;
  // p5 bounded below by 0, start 2; p6 bounded above by 10, start 5.
  const std::vector<Bound> bounds = {Bound{2.0, 4.0}, Bound{},        Bound{},
                                     Bound{},         Bound{0.0, {}}, Bound{{}, 10.0}};
  const bool fixed[6] = {false, false, false, true, false, false};
  const CurveFitProblem problem{model, sets, fixed, bounds};
  const std::vector<double> start = {3, -3, 0, 7, 2, 5};
  const int n = 40;
  const auto starts = DrawStarts(problem, start, n, 0);
  ASSERT_EQ(starts.size(), static_cast<size_t>(n + 1));
  EXPECT_EQ(starts[0], start);
  struct Expect {
    size_t parameter;
    double low, high;
    bool logarithmic;  // strata in log|p|
  };
  const std::vector<Expect> expected = {{0, 2, 4, false},
                                        {1, -30, -0.3, true},
                                        {2, -1, 1, false},
                                        {4, 0, 20, false},
                                        {5, 0.5, 10, true}};
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.parameter);
    std::vector<int> strata(n, 0);
    for (size_t i = 1; i < starts.size(); ++i) {
      const double v = starts[i][e.parameter];
      ASSERT_GE(v, e.low);
      ASSERT_LT(v, e.high);
      const double u = e.logarithmic ? std::log(std::fabs(v) / std::fabs(e.high)) /
                                           std::log(std::fabs(e.low) / std::fabs(e.high))
                                     : (v - e.low) / (e.high - e.low);
      // Sign kept: a log-uniform draw has the sign of its range.
      if (e.logarithmic) {
        EXPECT_EQ(v < 0, e.low < 0);
      }
      const int stratum =
          std::min(n - 1, static_cast<int>(std::floor((e.logarithmic ? 1 - u : u) * n)));
      ++strata[static_cast<size_t>(stratum)];
    }
    // A Latin hypercube: one draw in each of the n strata.
    for (int count : strata) EXPECT_EQ(count, 1);
  }
  for (const auto& s : starts) EXPECT_EQ(s[3], 7);  // fixed: never moved
  EXPECT_EQ(DrawStarts(problem, start, n, 0), starts);
  EXPECT_NE(DrawStarts(problem, start, n, 1), starts);
}

TEST(MultiStart, FindsTheMinimumOneStartMisses) {
  const BiexponentialPoints points;
  const FunctionCurve model(4, Biexponential);
  const std::vector<CurveSet> sets = {CurveSet{FitPoints{points.x, points.y}, {}}};
  const CurveFitProblem problem{model, sets};
  const std::vector<std::string> names = {"A", "B", "C", "D"};
  // 10x off: from here alone the two rates meet.
  const std::vector<double> start = {30, 0.04, 20, 0.25};
  MultiStartOptions one;
  one.starts = 0;
  std::vector<double> single = start;
  const MultiStartResult alone = MultiStartFit(problem, single, one, names);
  EXPECT_EQ(alone.starts, 1);
  EXPECT_NE(alone.diagnostics.verdict, FitVerdict::kConverged);

  MultiStartOptions many;
  many.starts = 32;
  std::vector<double> best = start;
  const MultiStartResult r = MultiStartFit(problem, best, many, names);
  EXPECT_EQ(r.starts, 33);
  EXPECT_EQ(r.diagnostics.verdict, FitVerdict::kConverged);
  EXPECT_GE(r.starts_converged, 1);
  EXPECT_GE(r.starts_at_best, 1);
  EXPECT_LE(r.starts_at_best, r.starts_converged);
  EXPECT_NE(r.best_start, 0U);
  EXPECT_LT(r.rss, alone.rss);
  // Either order of the two terms is the same minimum.
  const bool swapped = best[1] > best[3];
  EXPECT_NEAR(best[swapped ? 3 : 1], 0.4, 0.01);
  EXPECT_NEAR(best[swapped ? 1 : 3], 2.5, 0.05);
  EXPECT_EQ(r.parameters, best);
  EXPECT_GT(r.diagnostics.evaluations, alone.diagnostics.evaluations);
}

TEST(MultiStart, SameBitsOnOneAndEightThreads) {
  const BiexponentialPoints points;
  const FunctionCurve model(4, Biexponential);
  const std::vector<CurveSet> sets = {CurveSet{FitPoints{points.x, points.y}, {}}};
  const std::vector<Bound> bounds = {Bound{}, Bound{0.0, 10.0}, Bound{}, Bound{0.0, 10.0}};
  const CurveFitProblem problem{model, sets, {}, bounds};
  std::vector<MultiStartResult> results;
  for (int threads : {1, 8}) {
    MultiStartOptions options;
    options.starts = 32;  // 33 starts: 8 threads of 4 at least
    options.seed = 5;
    options.threads = threads;
    std::vector<double> p = {30, 4, 20, 0.25};
    results.push_back(MultiStartFit(problem, p, options));
  }
  const MultiStartResult &a = results[0], &b = results[1];
  ASSERT_EQ(a.parameters.size(), b.parameters.size());
  EXPECT_EQ(
      std::memcmp(a.parameters.data(), b.parameters.data(), a.parameters.size() * sizeof(double)),
      0);
  EXPECT_EQ(std::memcmp(&a.rss, &b.rss, sizeof(double)), 0);
  EXPECT_EQ(a.best_start, b.best_start);
  EXPECT_EQ(a.starts_converged, b.starts_converged);
  EXPECT_EQ(a.starts_at_best, b.starts_at_best);
  EXPECT_EQ(a.diagnostics.evaluations, b.diagnostics.evaluations);
}

}  // namespace
}  // namespace korvelan
