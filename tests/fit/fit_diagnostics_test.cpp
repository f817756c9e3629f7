// The verdict on a fit and its diagnostics: a fit the engine calls converged
// that left coefficients undetermined (an asymptote, two exponentials
// collapsed into one, a coefficient with no effect) ends degenerate with
// them named; a bound that stops a coefficient is reported; a well-posed fit
// stays converged.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fit/CurveTestSupport.h"
#include "fit/FitDiagnostics.h"
#include "fit/FitStatistics.h"
#include "fit/ProgramFormulaCurve.h"
#include "fit/trust_region/TrustRegionFit.h"
#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "support/StrdProblems.h"

namespace korvelan {
namespace {

using curvetest::FunctionCurve;
using Names = std::vector<std::string>;

// The points of the statistics' reference: y close to 2 exp(0.3 x).
const std::vector<double> kReferenceX = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<double> kReferenceY = {2.70, 3.62, 4.93, 6.62, 8.99, 12.07, 16.35, 22.01};

double Exponential(double x, const double* p, double* g, int16_t&) {
  const double e = std::exp(p[1] * x);
  if (g != nullptr) {
    g[0] = e;
    g[1] = p[0] * x * e;
  }
  return p[0] * e;
}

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

struct Outcome {
  std::vector<double> parameters;
  TrustRegionSummary summary;
  FitStatistics statistics;
  FitDiagnostics diagnostics;
};

Outcome FitAndDiagnose(const CurveModel& model, const std::vector<double>& x,
                       const std::vector<double>& y, std::vector<double> start, const Names& names,
                       std::span<const Bound> bounds = {}, std::span<const bool> fixed = {},
                       int max_iterations = 1000) {
  const std::vector<CurveSet> sets = {CurveSet{FitPoints{x, y}, {}}};
  const CurveFitProblem problem{model, sets, fixed, bounds};
  Outcome o;
  o.parameters = start;
  TrustRegionOptions options;
  options.max_iterations = max_iterations;
  o.summary = TrustRegionFit(problem, o.parameters, options);
  o.statistics = ComputeCurveStatistics(problem, o.parameters, names);
  o.diagnostics = DiagnoseFit({problem, start, o.parameters, o.summary, o.statistics, names, 0});
  return o;
}

bool Contains(const Names& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

TEST(FitDiagnostics, ExponentialLeftOnItsAsymptoteIsDegenerate) {
  // From B = 10 the engine's steps shrink A towards 0 and stop on the valley
  // A exp(8 B) = const, where only the last point is felt; the engine says
  // converged, with R^2 below 0.
  const FunctionCurve model(2, Exponential);
  const Outcome o = FitAndDiagnose(model, kReferenceX, kReferenceY, {1, 10}, {"A", "B"});
  ASSERT_TRUE(IsUsable(o.summary.status));
  EXPECT_EQ(o.diagnostics.verdict, FitVerdict::kDegenerate) << o.parameters[0];
  EXPECT_TRUE(Contains(o.diagnostics.undetermined, "A"));
  EXPECT_TRUE(Contains(o.diagnostics.undetermined, "B"));
  if (o.statistics.r_squared < 0) {
    EXPECT_TRUE(Contains(o.diagnostics.warnings,
                         "R² négatif : F représente les points moins bien que leur moyenne"));
  }
}

TEST(FitDiagnostics, BiexponentialCollapsedIntoOneIsDegenerate) {
  std::vector<double> x, y;
  for (int i = 0; i < 30; ++i) {
    x.push_back(0.25 * i);
    y.push_back(3 * std::exp(-0.4 * x.back()) + 2 * std::exp(-2.5 * x.back()));
  }
  const FunctionCurve model(4, Biexponential);
  // 10x off the true values, the two rates meet.
  const Outcome o = FitAndDiagnose(model, x, y, {30, 0.04, 20, 0.25}, {"A", "B", "C", "D"});
  ASSERT_TRUE(IsUsable(o.summary.status));
  EXPECT_NEAR(o.parameters[1], o.parameters[3], 1e-6 * o.parameters[1]);
  EXPECT_EQ(o.diagnostics.rank, 2);
  EXPECT_TRUE(std::isinf(o.diagnostics.condition));
  EXPECT_EQ(o.diagnostics.verdict, FitVerdict::kDegenerate);
  EXPECT_EQ(o.diagnostics.undetermined, (Names{"B", "D", "A", "C"}));
  EXPECT_TRUE(Contains(o.diagnostics.warnings, "rang déficient : 2 sur 4"));
}

TEST(FitDiagnostics, BoundThatStopsACoefficientIsReported) {
  const FunctionCurve model(2, Exponential);
  const std::vector<Bound> bounds = {Bound{0.0, 1.9}, Bound{}};
  const Outcome o = FitAndDiagnose(model, kReferenceX, kReferenceY, {1, 0.1}, {"A", "B"}, bounds);
  EXPECT_EQ(o.parameters[0], 1.9);
  EXPECT_EQ(o.diagnostics.at_bound, Names{"A"});
  EXPECT_EQ(o.diagnostics.free, 1);
  // The coefficient left free is determined: stopped short of its minimum at
  // worst (doubtful, with the warning), never degenerate.
  EXPECT_NE(o.diagnostics.verdict, FitVerdict::kDegenerate);
  EXPECT_EQ(o.diagnostics.verdict == FitVerdict::kDoubtful, o.diagnostics.short_of_minimum);
  EXPECT_EQ(o.diagnostics.rank, 1);
  EXPECT_TRUE(o.diagnostics.undetermined.empty());
}

TEST(FitDiagnostics, WellPosedFitStaysConverged) {
  const FunctionCurve model(2, Exponential);
  const Outcome o = FitAndDiagnose(model, kReferenceX, kReferenceY, {1, 0.1}, {"A", "B"});
  const FitDiagnostics& d = o.diagnostics;
  EXPECT_EQ(d.verdict, FitVerdict::kConverged);
  EXPECT_EQ(d.rank, 2);
  EXPECT_TRUE(std::isfinite(d.condition));
  EXPECT_GT(d.condition, 1);
  EXPECT_TRUE(d.undetermined.empty());
  EXPECT_TRUE(d.at_bound.empty());
  EXPECT_TRUE(d.warnings.empty()) << d.warnings.front();
  // At the minimum the gradient is rounding next to the Jacobian's columns
  // times the residuals.
  EXPECT_LT(d.max_gradient, 1e-6);
}

// Small models that show one cause each.
double NoEffectOfB(double x, const double* p, double* g, int16_t&) {
  if (g != nullptr) {
    g[0] = x;
    g[1] = 0;
  }
  return p[0] * x;
}
double SumOfTwo(double x, const double* p, double* g, int16_t&) {
  if (g != nullptr) g[0] = g[1] = x;
  return (p[0] + p[1]) * x;
}
double Line(double x, const double* p, double* g, int16_t&) {
  if (g != nullptr) {
    g[0] = 1;
    g[1] = x;
  }
  return p[0] + p[1] * x;
}

TEST(FitDiagnostics, TableOfCauses) {
  const std::vector<double> x = {1, 2, 3, 4, 5}, y = {2.1, 3.9, 6.2, 7.8, 10.1};
  struct Case {
    const char* name;
    FunctionCurve::Fn fn;
    std::vector<double> start;
    std::vector<bool> fixed;
    int max_iterations;
    FitVerdict verdict;
    Names undetermined;
    const char* warning;  // one of the warnings, or null
  };
  const std::vector<Case> cases = {
      {"coefficient with no effect",
       NoEffectOfB,
       {1, 1},
       {},
       1000,
       FitVerdict::kDegenerate,
       {"B"},
       "B est resté à sa valeur de départ"},
      {"two coefficients with one effect",
       SumOfTwo,
       {1, 1},
       {},
       1000,
       FitVerdict::kDegenerate,
       {"A", "B"},
       "rang déficient : 1 sur 2"},
      {"line", Line, {0, 0}, {}, 1000, FitVerdict::kConverged, {}, nullptr},
      {"fixed coefficient is not judged",
       NoEffectOfB,
       {1, 1},
       {false, true},
       1000,
       FitVerdict::kConverged,
       {},
       nullptr},
      {"every coefficient fixed",
       Line,
       {1, 1},
       {true, true},
       1000,
       FitVerdict::kConverged,
       {},
       nullptr},
      {"iteration limit",
       Line,
       {50, -20},
       {},
       1,
       FitVerdict::kDoubtful,
       {},
       "limite d'itérations atteinte (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FunctionCurve model(2, c.fn);
    const bool fixed_storage[2] = {!c.fixed.empty() && c.fixed[0], !c.fixed.empty() && c.fixed[1]};
    const std::span<const bool> fixed =
        c.fixed.empty() ? std::span<const bool>{} : std::span<const bool>(fixed_storage);
    const Outcome o = FitAndDiagnose(model, x, y, c.start, {"A", "B"}, {}, fixed, c.max_iterations);
    EXPECT_EQ(o.diagnostics.verdict, c.verdict) << VerdictName(o.diagnostics.verdict);
    if (c.verdict != FitVerdict::kDoubtful) {
      EXPECT_EQ(o.diagnostics.undetermined, c.undetermined);
    }
    if (c.warning != nullptr) {
      EXPECT_TRUE(Contains(o.diagnostics.warnings, c.warning));
    }
  }
}

double Decay(double x, const double* p, double* g, int16_t&) {
  // p = {a, r}: a exp(-r x)
  const double e = std::exp(-p[1] * x);
  if (g != nullptr) {
    g[0] = e;
    g[1] = -p[0] * x * e;
  }
  return p[0] * e;
}

TEST(FitDiagnostics, SetsSharingARateAreJudgedTogether) {
  // Parameters {r, a1, a2}; both sets share r. The second set's points lie
  // where exp(-r x) is 0 in a double: its a2 has no effect, r and a1 stay
  // determined by the first set.
  const FunctionCurve model(2, Decay);
  const std::vector<double> x1 = {0, 1, 2, 3, 4}, y1 = {3.0, 1.83, 1.1, 0.68, 0.4};
  const std::vector<double> near = {0, 1, 2, 3}, near_y = {2.0, 1.2, 0.75, 0.44};
  const std::vector<double> far = {2000, 3000, 4000}, far_y = {0.01, -0.01, 0.0};
  const std::vector<std::string> names = {"r", "a1", "a2"};
  struct Case {
    const char* name;
    const std::vector<double>& x2;
    const std::vector<double>& y2;
    FitVerdict verdict;
    Names undetermined;
  };
  const std::vector<Case> cases = {
      {"both sets see the rate", near, near_y, FitVerdict::kConverged, {}},
      {"second set beyond the decay", far, far_y, FitVerdict::kDegenerate, {"a2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CurveSet> sets = {CurveSet{FitPoints{x1, y1}, {1, 0}},
                                        CurveSet{FitPoints{c.x2, c.y2}, {2, 0}}};
    const CurveFitProblem problem{model, sets};
    const std::vector<double> start = {0.4, 2, 1.5};
    std::vector<double> p = start;
    const TrustRegionSummary summary = TrustRegionFit(problem, p, TrustRegionOptions{});
    const FitStatistics statistics = ComputeCurveStatistics(problem, p, names);
    const FitDiagnostics d = DiagnoseFit({problem, start, p, summary, statistics, names, 0});
    EXPECT_EQ(d.verdict, c.verdict) << VerdictName(d.verdict);
    EXPECT_EQ(d.undetermined, c.undetermined);
    EXPECT_EQ(d.rank, 3 - static_cast<int>(c.undetermined.size()));
  }
}

TEST(FitDiagnostics, FailedFitIsFailed) {
  const FunctionCurve model(2, Line);
  const std::vector<double> none;
  const Outcome o = FitAndDiagnose(model, none, none, {1, 1}, {"A", "B"});
  EXPECT_EQ(o.diagnostics.verdict, FitVerdict::kFailed);
  EXPECT_EQ(o.diagnostics.termination, "aucun point");
  EXPECT_STREQ(VerdictName(o.diagnostics.verdict), "failed");
}

TEST(FitDiagnostics, CertifiedFitsOfTheStrdProblemsStayConverged) {
  // Where the engine reaches NIST's certified values, nothing is
  // undetermined and the gradient is zero: the stationarity and rank tests
  // must not call a good fit of an ill-conditioned problem (MGH09, MGH10,
  // Lanczos) degenerate or short of its minimum.
  int reached = 0;
  for (const std::string& name : strd::ProblemNames()) {
    strd::Problem p;
    ASSERT_TRUE(strd::LoadProblem(strd::ProblemPath(name), p)) << name;
    std::string text = p.formula;
    int16_t count = 0, error = 0;
    CompileFunction(text, count, error);
    ASSERT_EQ(error, 0) << name;
    const ProgramFormulaCurve model(TheCompiledFormula(), p.parameters.size());
    for (int start : {1, 2}) {
      SCOPED_TRACE(name + " start " + std::to_string(start));
      std::vector<double> begin;
      for (const strd::Parameter& parameter : p.parameters)
        begin.push_back(start == 1 ? parameter.start1 : parameter.start2);
      const Outcome o = FitAndDiagnose(model, p.x, p.y, begin, {});
      CoefficientBlock block{};
      std::copy(o.parameters.begin(), o.parameters.end(), block.begin());
      if (!IsConverged(o.summary.status) || strd::WorstLogRelativeError(p, block) < 6) continue;
      ++reached;
      EXPECT_EQ(o.diagnostics.verdict, FitVerdict::kConverged)
          << (o.diagnostics.notes.empty() ? "" : o.diagnostics.notes.back());
      EXPECT_EQ(o.diagnostics.rank, static_cast<int>(p.parameters.size()));
    }
  }
  EXPECT_GE(reached, 30);  // of the 34 fits
}

}  // namespace
}  // namespace korvelan
