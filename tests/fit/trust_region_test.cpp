// The trust-region engine on the compiled formula: a trial point where F has
// no value is a rejected step, an evaluation error at the start ends the fit
// before any step, bounds, and a million points.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit/ProgramFormulaCurve.h"
#include "fit/trust_region/BlockFit.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "support/StrdProblems.h"

namespace korvelan {
namespace {

void Compile(const char* formula) {
  std::string text = formula;
  int16_t count = 0, error = 0;
  CompileFunction(text, count, error);
  ASSERT_EQ(error, 0);
}

AdjustedSet OnlyA() {
  AdjustedSet a;
  a.m = 1;
  a.index[0] = 0;
  return a;
}

// The fit of the compiled formula, with its exact derivatives, as the batch
// mode runs it.
TrustRegionSummary Fit(const std::vector<double>& x, const std::vector<double>& y,
                       CoefficientBlock& c, const AdjustedSet& adjusted,
                       const TrustRegionOptions& options, std::span<const Bound> bounds = {}) {
  const ProgramFormulaCurve model(TheCompiledFormula(), kMaxCoefficients);
  return TrustRegionFitOfBlock(model, FitPoints{x, y}, adjusted, bounds, c, options);
}

TEST(TrustRegion, TrialPointWithoutValueIsARejectedStep) {
  // F = X*SQRT(A) on y = x (A = 1) from A = 5: the Gauss-Newton step,
  // -r/J = -(sqrt(5) - 1) * 2 sqrt(5) = -5.53, lands at A < 0 where SQRT has
  // no value; the fit must still end at A = 1.
  Compile("X*SQRT(A)");
  const std::vector<double> x = {1, 2, 3, 4}, y = {1, 2, 3, 4};
  const double step = -(std::sqrt(5.0) - 1) * 2 * std::sqrt(5.0);
  ASSERT_LT(5 + step, 0);
  for (size_t large : {size_t{1000}, size_t{0}}) {  // TinySolver, then ceres::Solver
    SCOPED_TRACE(large);
    CoefficientBlock c{5};
    TrustRegionOptions options;
    options.large_problem = large;
    const TrustRegionSummary s = Fit(x, y, c, OnlyA(), options);
    EXPECT_EQ(s.status.number, fitstatus::kConverged);
    EXPECT_NEAR(c[0], 1, 1e-12);
  }
}

TEST(TrustRegion, AFitEndingOnAPlateauIsTriedAgainWithSmallerSteps) {
  // NIST BoxBOD from its first start (A = 1, B = 1): the first, almost
  // Gauss-Newton step sends B so far that EXP(-B*X) is 0 at every point, where
  // dF/dB is 0 and the sum of squares no longer depends on B.
  Compile("A*(1-EXP(-B*X))");
  const std::vector<double> x = {1, 2, 3, 5, 7, 10}, y = {109, 149, 149, 191, 213, 224};
  AdjustedSet both;
  both.m = 2;
  both.index = {0, 1};
  CoefficientBlock c{1, 1};
  const TrustRegionSummary s = Fit(x, y, c, both, TrustRegionOptions{});
  EXPECT_EQ(s.status.number, fitstatus::kConverged);
  EXPECT_NEAR(c[0], 2.1380940889E+02, 1e-6 * 2.1380940889E+02);
  EXPECT_NEAR(c[1], 5.4723748542E-01, 1e-6 * 5.4723748542E-01);
}

TEST(TrustRegion, StartWithoutValueEndsTheFitWithTheEvaluatorsNumber) {
  Compile("X*SQRT(A)");
  const std::vector<double> x = {1, 2}, y = {1, 2};
  const double block[6] = {-1};
  int16_t expected = 0;
  EvaluateFormula(TheCompiledFormula(), 0, 1, block, expected);
  ASSERT_GT(expected, 2);
  CoefficientBlock c{-1};
  const TrustRegionSummary s = Fit(x, y, c, OnlyA(), TrustRegionOptions{});
  EXPECT_EQ(s.status.number, expected);
  EXPECT_EQ(s.passes, 0);
  EXPECT_EQ(c[0], -1);
}

TEST(TrustRegion, AnExactFitEndsAtOnce) {
  // The sum of squares reaches 0: no step can lower it, and the fit must not
  // spin until its iteration limit.
  Compile("A*X");
  const std::vector<double> x = {1, 2, 3}, y = {2, 4, 6};
  CoefficientBlock c{0.5};
  const TrustRegionSummary s = Fit(x, y, c, OnlyA(), TrustRegionOptions{});
  EXPECT_EQ(s.status.number, fitstatus::kConverged);
  EXPECT_EQ(c[0], 2);
  EXPECT_LT(s.passes, 10);
}

TEST(TrustRegion, ALargeSumOfSquaresStillEndsAtFullPrecision) {
  // Chwirut2 (NIST): Gauss-Newton converges slowly there, and the last steps
  // change the sum of squares by less than its rounding; they must still be
  // taken. 10 certified digits of every coefficient from both starts.
  strd::Problem p;
  ASSERT_TRUE(strd::LoadProblem(strd::ProblemPath("Chwirut2"), p));
  Compile(p.formula.c_str());
  const AdjustedSet adjusted = strd::AllAdjusted(p);
  for (int start : {1, 2}) {
    SCOPED_TRACE(start);
    CoefficientBlock c = strd::StartBlock(p, start);
    const TrustRegionSummary s = Fit(p.x, p.y, c, adjusted, TrustRegionOptions{});
    EXPECT_EQ(s.status.number, fitstatus::kConverged);
    EXPECT_GE(strd::WorstLogRelativeError(p, c), 10);
  }
}

TEST(TrustRegion, ASumOfSquaresBeyondADoubleIsAnOverflowNotAConvergence) {
  // F = A*X+B from A = B = 1 on (0, 1e308), (1, -1e308): every residual is
  // a double, their squares are not; the start is no fit.
  Compile("A*X+B");
  const std::vector<double> x = {0, 1}, y = {1e308, -1e308};
  AdjustedSet both;
  both.m = 2;
  both.index = {0, 1};
  for (size_t large : {size_t{1000}, size_t{0}}) {  // TinySolver, then ceres::Solver
    SCOPED_TRACE(large);
    CoefficientBlock c{1, 1};
    TrustRegionOptions options;
    options.large_problem = large;
    const TrustRegionSummary s = Fit(x, y, c, both, options);
    EXPECT_EQ(s.status, EngineStatus(fitstatus::kOverflow));
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 1);
  }
}

TEST(TrustRegion, BoundStopsTheCoefficient) {
  Compile("A*X");
  const std::vector<double> x = {1, 2, 3}, y = {2, 4, 6};
  CoefficientBlock c{0.5};
  std::array<Bound, kMaxCoefficients> bounds{};
  bounds[0].upper = 1.5;
  const TrustRegionSummary s = Fit(x, y, c, OnlyA(), TrustRegionOptions{}, bounds);
  EXPECT_TRUE(s.full_solver);
  EXPECT_EQ(s.status.number, fitstatus::kConverged);
  EXPECT_EQ(c[0], 1.5);
}

TEST(TrustRegion, AMillionPoints) {
  Compile("A*EXP(B*X)");
  const size_t n = 1000000;
  std::vector<double> x(n), y(n);
  for (size_t i = 0; i < n; ++i) {
    x[i] = 8.0 * static_cast<double>(i) / static_cast<double>(n);
    y[i] = 2 * std::exp(0.3 * x[i]);
  }
  AdjustedSet adjusted;
  adjusted.m = 2;
  adjusted.index = {0, 1};
  CoefficientBlock c{1, 0.1};
  const TrustRegionSummary s = Fit(x, y, c, adjusted, TrustRegionOptions{});
  EXPECT_FALSE(s.full_solver);  // the normal equations take any size
  EXPECT_EQ(s.status.number, fitstatus::kConverged);
  EXPECT_NEAR(c[0], 2, 1e-10);
  EXPECT_NEAR(c[1], 0.3, 1e-11);
}

}  // namespace
}  // namespace korvelan
