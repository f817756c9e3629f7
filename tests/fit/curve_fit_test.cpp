// The trust-region engine on hand-written CurveModels: nine coefficients on
// every path of the engine, the problems it must refuse or report as failed
// rather than crash or call converged, several sets of points sharing a
// coefficient (against scipy), and errors in x (against scipy.odr).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "CurveTestSupport.h"
#include "fit/FitStatistics.h"
#include "fit/trust_region/OrthogonalDistanceFit.h"
#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan {
namespace {

using curvetest::Exact;
using curvetest::FunctionCurve;
using curvetest::Noise;

const FunctionCurve& NineCoefficients() {
  static const FunctionCurve model(9, curvetest::TwoGaussiansAndLine);
  return model;
}

double Relative(double got, double want) {
  return std::fabs(got - want) / std::max(std::fabs(want), 1e-300);
}

TEST(CurveFit, NineCoefficientsOnEveryPath) {
  const std::vector<double> truth = {5, 3, 0.6, 3, 6.5, 0.9, 0.3, 1, -0.01};
  const std::vector<double> start = {4, 2.7, 0.8, 2.5, 6.8, 0.7, 0, 0, 0};
  std::vector<double> x, y;
  for (int i = 0; i < 400; ++i) {
    x.push_back(10.0 * i / 399);
    int16_t e = 0;
    y.push_back(curvetest::TwoGaussiansAndLine(x.back(), truth.data(), nullptr, e));
  }
  const CurveSet set{FitPoints{x, y}, {}};
  struct Case {
    const char* name;
    size_t large_problem;  // 0: ceres::Solver
    int threads;
    std::vector<size_t> fixed;  // held at their true values
    bool bounded;               // widths held above 0.1 (ceres::Solver)
    bool full_solver;
  };
  const Case cases[] = {
      {"TinySolver, dynamic sizes", 30000, 0, {}, false, false},
      {"TinySolver, fixed sizes (5 fixed)", 30000, 0, {0, 2, 3, 5, 8}, false, false},
      {"ceres::Solver, every core", 0, 0, {}, false, true},
      {"ceres::Solver, one thread", 0, 1, {}, false, true},
      {"ceres::Solver, one fixed", 0, 0, {8}, false, true},
      {"bounds", 30000, 0, {}, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<double> p = start;
    bool fixed[9] = {};
    for (size_t f : k.fixed) {
      fixed[f] = true;
      p[f] = truth[f];
    }
    std::vector<Bound> bounds(9);
    for (size_t w : {2, 5}) bounds[w].lower = 0.1;
    TrustRegionOptions options;
    options.large_problem = k.large_problem;
    options.threads = k.threads;
    const CurveFitProblem problem{
        NineCoefficients(), std::span<const CurveSet>(&set, 1), fixed,
        k.bounded ? std::span<const Bound>(bounds) : std::span<const Bound>()};
    const TrustRegionSummary s = TrustRegionFit(problem, p, options);
    EXPECT_EQ(s.status, EngineStatus(fitstatus::kConverged));
    EXPECT_EQ(s.full_solver, k.full_solver);
    for (size_t j = 0; j < 9; ++j) EXPECT_LT(Relative(p[j], truth[j]), 1e-9) << "p[" << j << "]";
  }
}

TEST(CurveFit, APlateauOfTinyButNotZeroPartialsIsLeftToo) {
  // NIST BoxBOD from its first start: the first step sends b2 of
  // b1*(1-EXP(-b2*X)) so far that dF/db2 = b1*X*EXP(-b2*X) is below 1e-30 at
  // every point, yet not 0 (a model that does not flush tiny values, as the
  // wide form does not): a full change of b2 moves no residual.
  const FunctionCurve box(2, [](double x, const double* p, double* g, int16_t&) {
    const double e = std::exp(-p[1] * x);
    if (g != nullptr) {
      g[0] = 1 - e;
      g[1] = p[0] * x * e;
    }
    return p[0] * (1 - e);
  });
  const std::vector<double> x = {1, 2, 3, 5, 7, 10}, y = {109, 149, 149, 191, 213, 224};
  const CurveSet set{FitPoints{x, y}, {}};
  std::vector<double> p = {1, 1};
  const TrustRegionSummary s =
      TrustRegionFit({box, std::span<const CurveSet>(&set, 1)}, p, TrustRegionOptions{});
  EXPECT_EQ(s.status, EngineStatus(fitstatus::kConverged));
  EXPECT_LT(Relative(p[0], 2.1380940889E+02), 1e-6);
  EXPECT_LT(Relative(p[1], 5.4723748542E-01), 1e-6);
}

// A line, for the problems the engine must not take as fits.
double Line(double x, const double* p, double* g, int16_t&) {
  if (g != nullptr) {
    g[0] = x;
    g[1] = 1;
  }
  return p[0] * x + p[1];
}

TEST(CurveFit, ProblemsWithoutAFitEndWithAStatusNotACrash) {
  const FunctionCurve line(2, Line);
  struct Case {
    const char* name;
    std::vector<double> x, y;
    size_t large_problem;
    FitStatus status;
  };
  const Case cases[] = {
      {"no point", {}, {}, 30000, EngineStatus(fitstatus::kNoOrdinates)},
      {"no point, ceres::Solver", {}, {}, 0, EngineStatus(fitstatus::kNoOrdinates)},
      {"one point, two coefficients", {1}, {2}, 30000, EngineStatus(fitstatus::kSingular)},
      {"one point, ceres::Solver", {1}, {2}, 0, EngineStatus(fitstatus::kSingular)},
      // The sum of squares at the start is beyond a double: no step can be
      // judged, and the start is no result.
      {"sum of squares overflows",
       {0, 1},
       {1e308, -1e308},
       30000,
       EngineStatus(fitstatus::kOverflow)},
      {"sum of squares overflows, ceres::Solver",
       {0, 1},
       {1e308, -1e308},
       0,
       EngineStatus(fitstatus::kOverflow)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const CurveSet set{FitPoints{k.x, k.y}, {}};
    const CurveFitProblem problem{line, std::span<const CurveSet>(&set, 1)};
    std::vector<double> p = {1, 1};
    TrustRegionOptions options;
    options.large_problem = k.large_problem;
    const TrustRegionSummary s = TrustRegionFit(problem, p, options);
    EXPECT_EQ(s.status, k.status);
    EXPECT_EQ(p, (std::vector<double>{1, 1}));
    std::vector<double> q = {1, 1};
    const OrthogonalDistanceSummary o =
        OrthogonalDistanceFit(OrthogonalDistanceProblem{problem}, q, options);
    EXPECT_EQ(o.status, k.status) << "errors in x";
    EXPECT_EQ(q, (std::vector<double>{1, 1}));
  }
}

TEST(CurveFit, MapsThatDoNotFitTheParametersAreRefused) {
  const FunctionCurve line(2, Line);
  const std::vector<double> x = {0, 1, 2}, y = {1, 2, 3};
  const std::vector<std::vector<size_t>> maps = {{0}, {0, 2}, {0, 1, 1}};
  for (const std::vector<size_t>& map : maps) {
    const CurveSet set{FitPoints{x, y}, map};
    std::vector<double> p = {1, 1};
    const TrustRegionSummary s =
        TrustRegionFit({line, std::span<const CurveSet>(&set, 1)}, p, TrustRegionOptions{});
    EXPECT_EQ(s.status, EngineStatus(fitstatus::kSingular)) << map.size();
  }
}

// y = a exp(-r x) + c, p = {a, r, c}.
double Decay(double x, const double* p, double* g, int16_t&) {
  const double e = std::exp(-p[1] * x);
  if (g != nullptr) {
    g[0] = e;
    g[1] = -p[0] * x * e;
    g[2] = 1;
  }
  return p[0] * e + p[2];
}

TEST(CurveFit, SetsSharingTheirRateMatchScipy) {
  // Three decays with one rate, each with its own amplitude and offset, the
  // second set weighted: the parameters are {r, a1, c1, a2, c2, a3, c3}.
  const FunctionCurve decay(3, Decay);
  const double rate = 0.7;
  const double amplitude[3] = {5, 2, 8}, offset[3] = {1, -0.5, 0.2};
  std::vector<double> xs[3], ys[3], sigmas[3];
  Noise noise(7);
  std::ostringstream input;
  const std::vector<double> start = {0.4, 4, 0, 3, 0, 6, 0};
  input << "start";
  for (double v : start) input << " " << Exact(v);
  input << "\n";
  std::vector<CurveSet> sets;
  for (size_t s = 0; s < 3; ++s) {
    for (int i = 0; i < 30 + 10 * static_cast<int>(s); ++i) {
      const double x = 0.2 * i;
      xs[s].push_back(x);
      ys[s].push_back(amplitude[s] * std::exp(-rate * x) + offset[s] + noise.Next(0.05));
      sigmas[s].push_back(s == 1 ? 0.02 + 0.01 * (i % 3) : 1.0);
      input << s << " " << Exact(x) << " " << Exact(ys[s].back()) << " " << Exact(sigmas[s].back())
            << "\n";
    }
    sets.push_back(
        {FitPoints{xs[s], ys[s],
                   s == 1 ? std::span<const double>(sigmas[s]) : std::span<const double>()},
         {1 + 2 * s, 0, 2 + 2 * s}});
  }
  const std::vector<double> reference =
      curvetest::PythonNumbers("global_fit_reference.py", input.str(), "global_fit.txt");
  ASSERT_EQ(reference.size(), 2 * start.size() + 1 + 3) << "scipy did not run";
  for (size_t large : {size_t{30000}, size_t{0}}) {
    SCOPED_TRACE(large == 0 ? "ceres::Solver" : "TinySolver");
    std::vector<double> p = start;
    TrustRegionOptions options;
    options.large_problem = large;
    const TrustRegionSummary s = TrustRegionFit({decay, sets}, p, options);
    EXPECT_EQ(s.status, EngineStatus(fitstatus::kConverged));
    for (size_t j = 0; j < p.size(); ++j)
      EXPECT_LT(Relative(p[j], reference[j]), 1e-8) << "parameter " << j;
    // The figures over every point, R^2 of each set.
    const FitStatistics f = ComputeCurveStatistics({decay, sets}, p);
    EXPECT_EQ(f.status, statstatus::kComplete) << (f.messages.empty() ? "" : f.messages[0]);
    EXPECT_EQ(f.ndf, 30 + 40 + 50 - 7);
    ASSERT_EQ(f.coefficient.size(), p.size());
    for (size_t j = 0; j < p.size(); ++j) {
      EXPECT_LT(Relative(f.coefficient[j].standard_error, reference[7 + j]), 1e-6)
          << "standard error " << j;
      EXPECT_DOUBLE_EQ(f.covariance[j][j],
                       f.coefficient[j].standard_error * f.coefficient[j].standard_error);
    }
    EXPECT_LT(Relative(f.rss, reference[14]), 1e-9);
    ASSERT_EQ(f.sets.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
      EXPECT_LT(std::fabs(f.sets[k].r_squared - reference[15 + k]), 1e-9) << "set " << k;
  }
}

// y = b0 exp(b1 x) + b2.
double Growth(double x, const double* p, double* g, int16_t& error) {
  const double e = std::exp(p[1] * x);
  if (!std::isfinite(e)) error = 21;
  if (g != nullptr) {
    g[0] = e;
    g[1] = p[0] * x * e;
    g[2] = 1;
  }
  return p[0] * e + p[2];
}

struct OdrData {
  std::vector<double> x, y, sx, sy;
  std::vector<double> start = {1.5, 0.3, 0.5};
  std::array<bool, 3> fixed{};
  std::string Input() const {
    std::ostringstream out;
    out << "start";
    for (double v : start) out << " " << Exact(v);
    out << "\nfixed";
    for (bool f : fixed) out << " " << (f ? 1 : 0);
    out << "\n";
    for (size_t i = 0; i < x.size(); ++i)
      out << Exact(x[i]) << " " << Exact(y[i]) << " " << Exact(sx[i]) << " " << Exact(sy[i])
          << "\n";
    return out.str();
  }
};

OdrData GrowthWithErrorsInX() {
  OdrData d;
  Noise noise(11);
  for (int i = 0; i < 40; ++i) {
    const double truth_x = 0.1 * i;
    d.sx.push_back(0.02 + 0.01 * (i % 4));
    d.sy.push_back(0.05 + 0.02 * (i % 3));
    d.x.push_back(truth_x + noise.Next(d.sx.back()));
    d.y.push_back(2 * std::exp(0.5 * truth_x) + 1 + noise.Next(d.sy.back()));
  }
  return d;
}

TEST(CurveFit, ErrorsInXMatchScipyOdr) {
  // Every coefficient adjusted, then the offset held (ODRPACK's ifixb): the
  // fixed one has no standard error and does not move.
  const FunctionCurve growth(3, Growth);
  for (bool hold_offset : {false, true}) {
    SCOPED_TRACE(hold_offset ? "offset held" : "all adjusted");
    OdrData d = GrowthWithErrorsInX();
    d.fixed[2] = hold_offset;
    const std::vector<double> reference =
        curvetest::PythonNumbers("odr_reference.py", d.Input(), "odr.txt");
    const size_t n = d.x.size();
    ASSERT_EQ(reference.size(), 3 + 3 + 9 + 1 + n) << "scipy.odr did not run";
    const CurveSet set{FitPoints{d.x, d.y, d.sy}, {}};
    std::vector<double> p = d.start;
    const CurveFitProblem curve{growth, std::span<const CurveSet>(&set, 1), d.fixed};
    const OrthogonalDistanceSummary s =
        OrthogonalDistanceFit({curve, d.sx}, p, TrustRegionOptions{});
    ASSERT_EQ(s.status, EngineStatus(fitstatus::kConverged));
    for (size_t j = 0; j < 3; ++j) EXPECT_LT(Relative(p[j], reference[j]), 1e-6) << "b" << j;
    if (hold_offset) {
      EXPECT_EQ(p[2], d.start[2]);
    }
    ASSERT_EQ(s.shift.size(), n);
    double largest = 0;
    for (size_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(reference[16 + i]));
    for (size_t i = 0; i < n; ++i)
      EXPECT_LT(std::fabs(s.shift[i] - reference[16 + i]), 1e-6 * largest) << "delta " << i;

    // ODRPACK's sd_beta: its cov_beta (not scaled) times res_var, the sum of
    // squares of both residuals over N - m.
    const FitStatistics f = ComputeOrthogonalDistanceStatistics(curve, d.sx, s.shift, p);
    EXPECT_EQ(f.status, statstatus::kComplete) << (f.messages.empty() ? "" : f.messages[0]);
    EXPECT_LT(Relative(f.reduced_chi2, reference[15]), 1e-6);
    for (size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(f.coefficient[j].has_error, !d.fixed[j]) << "b" << j;
      if (d.fixed[j]) continue;
      EXPECT_LT(Relative(f.coefficient[j].standard_error, reference[3 + j]), 1e-5) << "sd b" << j;
      for (size_t l = 0; l < 3; ++l) {
        if (d.fixed[l]) continue;
        EXPECT_LT(Relative(f.covariance[j][l], reference[6 + 3 * j + l] * reference[15]), 1e-5)
            << "covariance " << j << " " << l;
      }
    }
  }
}

}  // namespace
}  // namespace korvelan
