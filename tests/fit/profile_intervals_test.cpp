// Profile-likelihood intervals against lmfit's conf_interval on the peers'
// curves; exactly t stderr on a straight line; sides left open by a bound or
// by the distance limit; the trace; the information criteria against lmfit
// and scipy.stats.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "UncertaintyTestSupport.h"
#include "fit/InformationCriteria.h"
#include "fit/ProfileIntervals.h"
#include "fit/StudentQuantiles.h"
#include "fit/trust_region/OrthogonalDistanceFit.h"
#include "fit/trust_region/ProfileRefit.h"

namespace korvelan {
namespace {

using uncertaintytest::FitCurve;
using uncertaintytest::PeerCurves;

ProfileResult Profile(const CurveFitProblem& problem, const uncertaintytest::FittedCurve& fitted,
                      const ProfileOptions& options = {}) {
  return ComputeProfileIntervals(problem, fitted.parameters, fitted.statistics, options,
                                 TrustRegionProfileRefit(TrustRegionOptions{}));
}

TEST(ProfileIntervals, AgreeWithLmfitConfInterval) {
  const std::vector<double> levels = {0.6827, 0.95};
  for (const uncertaintytest::PeerCurve& curve : PeerCurves())
    for (bool weighted : {false, true}) {
      SCOPED_TRACE(std::string(curve.name) + (weighted ? ", weighted" : ""));
      const auto fitted = FitCurve(curve, 25, weighted);
      ProfileOptions options;
      options.levels = levels;
      const ProfileResult result = Profile(fitted->Problem(), *fitted, options);
      ASSERT_TRUE(result.available) << result.message;
      std::ostringstream in;
      in << "mode profile\nlevels 0.6827 0.95\n" << uncertaintytest::PeerInput(curve, *fitted);
      const std::vector<double> want =
          curvetest::PythonNumbers("uncertainty_reference.py", in.str(), "profile.txt");
      const size_t k = curve.truth.size();
      ASSERT_EQ(want.size(), k + 2 * levels.size() * k + 4);
      ASSERT_EQ(result.intervals.size(), k * levels.size());
      for (size_t c = 0; c < k; ++c) {
        EXPECT_NEAR(fitted->parameters[c], want[c], 1e-7 * std::fabs(want[c]));
        const double se = fitted->statistics.coefficient[c].standard_error;
        for (size_t l = 0; l < levels.size(); ++l) {
          const ProfileInterval& got = result.intervals[c * levels.size() + l];
          const double low = want[k + 2 * (c * levels.size() + l)];
          const double high = want[k + 2 * (c * levels.size() + l) + 1];
          SCOPED_TRACE("p" + std::to_string(c) + " at " + std::to_string(levels[l]));
          EXPECT_EQ(got.parameter, c);
          EXPECT_EQ(got.level, levels[l]);
          ASSERT_FALSE(got.low.open) << got.low.note;
          ASSERT_FALSE(got.high.open) << got.high.note;
          // Four digits of each bound (of its scale, or of the standard
          // error for a bound near 0).
          EXPECT_NEAR(got.low.value, low, 1e-4 * std::max(std::fabs(low), se));
          EXPECT_NEAR(got.high.value, high, 1e-4 * std::max(std::fabs(high), se));
          EXPECT_LT(got.low.value, fitted->parameters[c]);
          EXPECT_GT(got.high.value, fitted->parameters[c]);
        }
      }
      // The criteria: aic and bic as lmfit gives them, loglik from
      // scipy.stats.norm's densities, aicc.
      const double* criteria = &want[want.size() - 4];
      const FitStatistics& s = fitted->statistics;
      const InformationCriteria ic =
          ComputeInformationCriteria(s.points, s.adjusted, s.rss, SumLogWeights(fitted->Problem()));
      ASSERT_TRUE(ic.available);
      EXPECT_NEAR(ic.aic, criteria[0], 1e-9 * std::fabs(criteria[0]) + 1e-9);
      EXPECT_NEAR(ic.bic, criteria[1], 1e-9 * std::fabs(criteria[1]) + 1e-9);
      EXPECT_NEAR(ic.loglik, criteria[2], 1e-9 * std::fabs(criteria[2]) + 1e-9);
      ASSERT_TRUE(ic.has_aicc);
      EXPECT_NEAR(ic.aicc, criteria[3], 1e-9 * std::fabs(criteria[3]) + 1e-9);
    }
}

TEST(ProfileIntervals, EachBoundIsWhereTheRefitReachesTheThreshold) {
  // The bound may come from the interpolation between the refits around it
  // rather than from a refit of its own: refitting there with the parameter
  // held must bring tau to the threshold on every curved profile.
  for (const uncertaintytest::PeerCurve& curve : PeerCurves()) {
    SCOPED_TRACE(curve.name);
    const auto fitted = FitCurve(curve, 25, false);
    const CurveFitProblem problem = fitted->Problem();
    const FitStatistics& s = fitted->statistics;
    const ProfileResult result = Profile(problem, *fitted);
    ASSERT_TRUE(result.available) << result.message;
    const ProfileRefit refit = TrustRegionProfileRefit(TrustRegionOptions{});
    for (const ProfileInterval& i : result.intervals) {
      const double z = std::sqrt(*FisherOneQuantile(i.level, s.ndf));
      for (const ProfileBound* bound : {&i.low, &i.high}) {
        SCOPED_TRACE("p" + std::to_string(i.parameter) + " at " + std::to_string(i.level) +
                     (bound == &i.low ? " low" : " high"));
        ASSERT_FALSE(bound->open) << bound->note;
        const size_t count = fitted->parameters.size();
        const std::unique_ptr<bool[]> fixed = std::make_unique<bool[]>(count);
        fixed[i.parameter] = true;
        CurveFitProblem held = problem;
        held.fixed = std::span<const bool>(fixed.get(), count);
        std::vector<double> p = fitted->parameters;
        p[i.parameter] = bound->value;
        const ProfileRefitResult r = refit(held, p);
        ASSERT_TRUE(IsUsable(r.status));
        const double tau = std::sqrt(std::max(0.0, (r.sum_of_squares / s.rss - 1) * s.ndf));
        EXPECT_NEAR(tau, z, 2e-5);
      }
    }
  }
}

TEST(ProfileIntervals, OnAStraightLineAreTheSymmetricInterval) {
  // S is exactly quadratic in each coefficient of a linear model: the
  // profile bound is the optimum plus or minus t stderr.
  const uncertaintytest::PeerCurve line{"", "A*X+B", {2, 1}, {1, 0}, 0, 5, 0.3};
  const auto fitted = FitCurve(line, 12, false);
  ProfileOptions options;
  options.levels = {0.5, 0.6827, 0.95, 0.999};
  const ProfileResult result = Profile(fitted->Problem(), *fitted, options);
  ASSERT_TRUE(result.available);
  ASSERT_EQ(result.intervals.size(), 8u);
  for (const ProfileInterval& i : result.intervals) {
    SCOPED_TRACE(std::to_string(i.parameter) + " at " + std::to_string(i.level));
    const double best = fitted->parameters[i.parameter];
    const double se = fitted->statistics.coefficient[i.parameter].standard_error;
    ASSERT_FALSE(i.low.open);
    ASSERT_FALSE(i.high.open);
    EXPECT_NEAR(i.low.value, best - i.symmetric, 1e-8 * se);
    EXPECT_NEAR(i.high.value, best + i.symmetric, 1e-8 * se);
  }
  // Every refit is in the trace with its S, which grows away from the best.
  EXPECT_EQ(result.trace.size(), static_cast<size_t>(result.refits) + 2);
  for (const ProfilePoint& p : result.trace) {
    EXPECT_EQ(p.parameters[p.parameter], p.value);
    EXPECT_GE(p.sum_of_squares, fitted->statistics.rss * (1 - 1e-12));
  }
}

TEST(ProfileIntervals, ASideThatDoesNotReachTheThresholdIsOpen) {
  const uncertaintytest::PeerCurve line{"", "A*X+B", {2, 1}, {1, 0}, 0, 5, 0.3};
  const auto fitted = FitCurve(line, 12, false);
  const double b = fitted->parameters[1];
  const double se = fitted->statistics.coefficient[1].standard_error;
  struct Case {
    const char* name;
    std::optional<double> upper_b;  // a bound of B above its optimum
    double open_factor;
    bool b_low_open, b_high_open;
  };
  const Case cases[] = {
      // Half a standard error up: neither threshold is inside.
      {"bound", b + 0.5 * se, 1e6, false, true},
      // No side within 0.5 standard errors reaches them either.
      {"distance limit", std::nullopt, 0.5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bound> bounds(2);
    bounds[1].upper = c.upper_b;
    CurveFitProblem problem = fitted->Problem();
    problem.bounds = bounds;
    ProfileOptions options;
    options.open_factor = c.open_factor;
    const ProfileResult result = Profile(problem, *fitted, options);
    ASSERT_TRUE(result.available);
    for (const ProfileInterval& i : result.intervals) {
      if (i.parameter != 1) continue;
      EXPECT_EQ(i.low.open, c.b_low_open);
      EXPECT_EQ(i.high.open, c.b_high_open);
      if (i.high.open) {
        EXPECT_FALSE(i.high.note.empty());
      }
      if (!i.low.open) {
        EXPECT_NEAR(i.low.value, b - i.symmetric, 1e-8 * se);
      }
    }
    // Nothing is profiled past the bound.
    for (const ProfilePoint& p : result.trace) {
      if (c.upper_b && p.parameter == 1) {
        EXPECT_LE(p.value, *c.upper_b);
      }
    }
  }
}

TEST(ProfileIntervals, ARefitThatFailsLeavesTheSideOpen) {
  const uncertaintytest::PeerCurve line{"", "A*X+B", {2, 1}, {1, 0}, 0, 5, 0.3};
  const auto fitted = FitCurve(line, 12, false);
  const ProfileRefit failing = [](const CurveFitProblem&, std::vector<double>&) {
    return ProfileRefitResult{EngineStatus(fitstatus::kOverflow), 0};
  };
  const ProfileResult result = ComputeProfileIntervals(
      fitted->Problem(), fitted->parameters, fitted->statistics, ProfileOptions{}, failing);
  ASSERT_TRUE(result.available);
  for (const ProfileInterval& i : result.intervals) {
    EXPECT_TRUE(i.low.open);
    EXPECT_TRUE(i.high.open);
    EXPECT_FALSE(i.low.note.empty());
  }
}

TEST(ProfileIntervals, NoneWithoutDegreesOfFreedomOrWithABadLevel) {
  const uncertaintytest::PeerCurve line{"", "A*X+B", {2, 1}, {1, 0}, 0, 5, 0.3};
  const auto exact = FitCurve(line, 2, false);
  const auto enough = FitCurve(line, 12, false);
  ProfileOptions bad_level;
  bad_level.levels = {0.95, 1.5};
  struct Case {
    const char* name;
    const uncertaintytest::FittedCurve& fitted;
    ProfileOptions options;
  };
  for (const Case& c :
       {Case{"no degree of freedom", *exact, {}}, Case{"level above 1", *enough, bad_level}}) {
    SCOPED_TRACE(c.name);
    const ProfileResult result = Profile(c.fitted.Problem(), c.fitted, c.options);
    EXPECT_FALSE(result.available);
    EXPECT_FALSE(result.message.empty());
    EXPECT_TRUE(result.intervals.empty());
  }
}

TEST(ProfileIntervals, WithErrorsInXAgreeWithRefitsOfScipyOdr) {
  // y = 2 exp(0.3 x), x and y both measured with noise.
  WideFormula formula;
  ASSERT_EQ(CompileWideFormula("A*EXP(B*X)", formula).number, 0);
  const WideFormulaModel model(std::move(formula));
  curvetest::Noise noise(5);
  std::vector<double> x, y, sy, sx;
  for (int i = 0; i < 15; ++i) {
    const double t = 0.5 * i;
    sx.push_back(0.05 + 0.02 * (i % 3));
    sy.push_back(0.1 + 0.05 * (i % 2));
    x.push_back(t + noise.Next(sx.back()));
    y.push_back(2 * std::exp(0.3 * t) + noise.Next(sy.back()));
  }
  const CurveSet set{FitPoints{x, y, sy}, {}};
  const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1)};
  std::vector<double> p = {1, 0.2};
  const OrthogonalDistanceSummary fit =
      OrthogonalDistanceFit(OrthogonalDistanceProblem{problem, sx}, p, TrustRegionOptions{});
  ASSERT_EQ(fit.status, EngineStatus(fitstatus::kConverged));
  const FitStatistics statistics = ComputeOrthogonalDistanceStatistics(problem, sx, fit.shift, p);
  ProfileOptions options;
  options.levels = {0.6827, 0.95};
  const ProfileResult result = ComputeProfileIntervals(
      problem, p, statistics, options, OrthogonalDistanceProfileRefit(sx, TrustRegionOptions{}));
  ASSERT_TRUE(result.available) << result.message;
  std::ostringstream in;
  in << "mode odrprofile\nmodel growth\nstart 1 0.2\nlevels 0.6827 0.95\n";
  for (size_t i = 0; i < x.size(); ++i)
    in << "point " << curvetest::Exact(x[i]) << ' ' << curvetest::Exact(y[i]) << ' '
       << curvetest::Exact(sy[i]) << ' ' << curvetest::Exact(sx[i]) << '\n';
  const std::vector<double> want =
      curvetest::PythonNumbers("uncertainty_reference.py", in.str(), "odr_profile.txt");
  ASSERT_EQ(want.size(), 2u + 8u);
  ASSERT_EQ(result.intervals.size(), 4u);
  for (size_t c = 0; c < 2; ++c) EXPECT_NEAR(p[c], want[c], 1e-7 * std::fabs(want[c]));
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const ProfileInterval& got = result.intervals[i];
    ASSERT_FALSE(got.low.open);
    ASSERT_FALSE(got.high.open);
    EXPECT_NEAR(got.low.value, want[2 + 2 * i], 1e-5 * std::fabs(want[2 + 2 * i]));
    EXPECT_NEAR(got.high.value, want[3 + 2 * i], 1e-5 * std::fabs(want[3 + 2 * i]));
  }
}

TEST(InformationCriteria, AiccNeedsTwoPointsMoreThanCoefficients) {
  struct Case {
    int n, k;
    bool has_aicc;
  };
  for (const Case c : {Case{3, 2, false}, Case{4, 3, false}, Case{4, 2, true}}) {
    const InformationCriteria ic = ComputeInformationCriteria(c.n, c.k, 0.5, 0);
    ASSERT_TRUE(ic.available);
    EXPECT_EQ(ic.has_aicc, c.has_aicc) << c.n << ' ' << c.k;
    // R's AIC, -2 loglik + 2(k + 1), and lmfit's differ by n(ln 2 pi + 1) + 2.
    EXPECT_NEAR(-2 * ic.loglik + 2 * (c.k + 1) - ic.aic, c.n * (std::log(2 * M_PI) + 1) + 2, 1e-12);
  }
  // An exact fit (S = 0) has no criterion.
  EXPECT_FALSE(ComputeInformationCriteria(5, 2, 0, 0).available);
  EXPECT_FALSE(ComputeInformationCriteria(0, 0, 1, 0).available);
}

}  // namespace
}  // namespace korvelan
