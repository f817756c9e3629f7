// The Levenberg-Marquardt engine and its building blocks, on hand-written
// models.

#include <gtest/gtest.h>

#include <initializer_list>

#include <cmath>
#include <vector>

#include "FitTestSupport.h"
#include "fit/LeastSquaresEngine.h"
#include "fit/LevenbergMarquardtEngine.h"
#include "fit/NormalEquations.h"
#include "support/FitEngineRun.h"

namespace korvelan {
namespace {

using fittest::Adjust;
using fittest::Block;
using fittest::LambdaModel;
using fittest::Table;

using fittest::EngineRun;
using fittest::kExactLine;
using fittest::kLine;
using fittest::RunLm;

double SumOfSquaresAt(const FitModel& model, const Table& table, const CoefficientBlock& c) {
  FitStatus status;
  return SumOfSquares({model, table.points()}, c, status);
}

const LambdaModel kExponential([](double x, const double* c, int16_t&) {
  return c[0] * std::exp(c[1] * x);
});
const Table kNoisyExponential{{0, 1, 2, 3, 4, 5, 6}, {2.1, 2.6, 3.7, 4.8, 6.7, 8.9, 12.2}};

TEST(BuildNormalEquations, SumsJacobianProductsAndTracksTheLargestGradient) {
  // F = A*X + B: rows (x, 1). Residuals at A = B = 0 are the ordinates.
  const Table table{{1, 2, 3}, {1, -4, 1}};
  NormalEquations eq;
  CoefficientBlock c = Block({0, 0});
  FitStatus status;
  const double s = BuildNormalEquations({kLine, table.points(), Adjust({0, 1})}, c, eq, status);
  EXPECT_EQ(status.number, 0);
  EXPECT_NEAR(s, 18, 1e-12);
  EXPECT_NEAR(eq.a[0][0], 14, 1e-9);
  EXPECT_NEAR(eq.a[0][1], 6, 1e-9);
  EXPECT_NEAR(eq.a[1][1], 3, 1e-9);
  EXPECT_NEAR(eq.g[0], 1 - 8 + 3, 1e-9);
  EXPECT_NEAR(eq.g[1], -2, 1e-9);
  // The gradient of A passed through 1 - 8 = -7 before ending at -4.
  EXPECT_NEAR(eq.criterion1, 7, 1e-9);
}

TEST(BuildNormalEquations, NegligibleResidualsCountAsZero) {
  const LambdaModel near([](double, const double* c, int16_t&) { return c[0]; });
  const Table table{{1, 2}, {1 + 1e-19, 5e-19}};
  NormalEquations eq;
  CoefficientBlock c = Block({1});
  FitStatus status;
  // The second residual, 5e-19 - 1, is not negligible; only exact-ish ones are.
  const double s = BuildNormalEquations({near, table.points(), Adjust({0})}, c, eq, status);
  EXPECT_EQ(status.number, 0);
  EXPECT_DOUBLE_EQ(s, 1);
  const Table tiny{{1}, {1e-19}};
  const LambdaModel zero([](double, const double*, int16_t&) { return 0; });
  EXPECT_EQ(SumOfSquares({zero, tiny.points()}, c, status), 0);
}

TEST(PredictedReduction, RemovesTheDampingAndGuardsEveryProduct) {
  // The diagonal carries the damping 4 on top of J^T J = (2, 1; 1, 3). Left in, it would add 4 *
  // (0.25 + 1) = 5 to the quadratic term and give -5.25 instead of -2.75.
  Matrix6 a{};
  a[0] = {2 + 4, 1};
  a[1] = {1, 3 + 4};
  const Vector6 g = {1, 2};
  const Vector6 d = {0.5, -1};
  int16_t status = -1;
  // g.d = -1.5; J^T J d = (0, -2.5); d.(J^T J d) = 2.5.
  EXPECT_DOUBLE_EQ(PredictedReduction(g, d, a, 4, 2, status), -1.5 - 1.25);
  EXPECT_EQ(status, 0);

  const Vector6 huge_g = {1e19, 0};
  const Vector6 huge_d = {1e19, 0};
  PredictedReduction(huge_g, huge_d, a, 4, 2, status);
  EXPECT_EQ(status, 87);
  const Vector6 tiny_d = {1e-19, 0};
  Matrix6 tiny_a{};
  tiny_a[0][0] = 1e-19;
  // The zero gradient makes g.d harmless, since a product with 0 is not refused; the refusal comes
  // from 1e-19 * 1e-19 between matrix and step.
  PredictedReduction(Vector6{}, tiny_d, tiny_a, 0, 1, status);
  EXPECT_EQ(status, 87);
}

TEST(LevenbergMarquardtEngine, FitsAnExponentialDecreasingTheSum) {
  EngineRun run = RunLm(kExponential, kNoisyExponential, Block({1, 0.1}), Adjust({0, 1}));
  ASSERT_EQ(run.summary.status.number, 0);
  // The same minimum as Gauss-Newton from a good start.
  CoefficientBlock gn = Block({2, 0.3});
  const FitSummary gn_summary =
      LeastSquaresEngine({kExponential, kNoisyExponential.points(), Adjust({0, 1})}, gn, {20});
  ASSERT_EQ(gn_summary.status.number, 0);
  EXPECT_NEAR(run.c[0], gn[0], 1e-4);
  EXPECT_NEAR(run.c[1], gn[1], 1e-5);
  // An accepted step never raises the sum it is compared with.
  for (const LmPassRecord& r : run.passes) {
    EXPECT_EQ(r.accepted, r.gain_ratio > 0) << r.pass;
    if (r.accepted && r.gain_ratio != 0.1) {
      EXPECT_LE(r.trial_sum, r.reference_sum) << r.pass;
    }
  }
  // The distance is that of the converging trial.
  const LmPassRecord& last = run.passes.back();
  const double sy =
      2.1 * 2.1 + 2.6 * 2.6 + 3.7 * 3.7 + 4.8 * 4.8 + 6.7 * 6.7 + 8.9 * 8.9 + 12.2 * 12.2;
  EXPECT_DOUBLE_EQ(run.summary.distance, std::sqrt(last.trial_sum / sy));
  EXPECT_LE(run.summary.criterion3, 1e-10);
  EXPECT_LE(run.summary.criterion1, 1e10);
  EXPECT_EQ(run.summary.passes, static_cast<int16_t>(run.passes.size()));
}

TEST(LevenbergMarquardtEngine, DampingFollowsTheGainRatio) {
  EngineRun run = RunLm(kExponential, kNoisyExponential, Block({1, 0.1}), Adjust({0, 1}));
  double lambda = 4;
  for (const LmPassRecord& r : run.passes) {
    double expected = lambda;
    if (r.gain_ratio < 0.25) expected *= 4;
    if (r.gain_ratio > 0.75) expected /= 2;
    // A refused pivot multiplies lambda by 4 more within the pass.
    EXPECT_GE(r.damping, expected) << r.pass;
    lambda = r.damping;
  }
}

TEST(LevenbergMarquardtEngine, WithoutAdjustedCoefficientsConvergesAtOnce) {
  EngineRun run = RunLm(kLine, kExactLine, Block({1, 1}), Adjust({}));
  EXPECT_EQ(run.summary.status.number, 0);
  EXPECT_EQ(run.c, Block({1, 1}));
  ASSERT_EQ(run.passes.size(), 1u);
  EXPECT_EQ(run.passes[0].predicted, 0);
  EXPECT_EQ(run.passes[0].gain_ratio, 8);
  EXPECT_EQ(run.summary.criterion1, 0);
  EXPECT_EQ(run.summary.criterion3, 0);
  const double s = SumOfSquaresAt(kLine, kExactLine, run.c);
  EXPECT_DOUBLE_EQ(run.summary.distance, std::sqrt(s / (9 + 25 + 49 + 81 + 121)));
}

TEST(LevenbergMarquardtEngine, UnusedCoefficientStillConverges) {
  // Where Gauss-Newton meets a zero pivot, the damping keeps the system
  // solvable and the step of the unused coefficient is 0.
  const LambdaModel a_only([](double x, const double* c, int16_t&) { return c[0] * x; });
  const Table table = Table::Of([](double x) { return 3 * x; }, {1, 2, 3});
  EngineRun run = RunLm(a_only, table, Block({1, 5}), Adjust({0, 1}));
  EXPECT_EQ(run.summary.status.number, 0);
  EXPECT_NEAR(run.c[0], 3, 1e-6);
  EXPECT_EQ(run.c[1], 5);
}

TEST(LevenbergMarquardtEngine, SingularNormalEquationsRaiseTheDampingWithinThePass) {
  // A and B only through their sum: J^T J is singular. Small abscissas make
  // the steps slow, so very good steps halve lambda until the second pivot,
  // about 2 lambda, is refused; lambda is then raised in the same pass and
  // the fit still converges.
  const LambdaModel sum([](double x, const double* c, int16_t&) { return (c[0] + c[1]) * x; });
  const Table table{{0.01, 0.02, 0.03, 0.04}, {0.029, 0.062, 0.088, 0.121}};
  EngineRun run = RunLm(sum, table, Block({1, 1}), Adjust({0, 1}));
  EXPECT_EQ(run.summary.status.number, 0);
  EXPECT_NEAR(run.c[0] + run.c[1], 0.00901 / 0.003, 1e-4);
  EXPECT_NEAR(run.c[0], run.c[1], 1e-9) << "no step along the null direction";
  bool raised_in_pass = false;
  double lambda = 4;
  for (const LmPassRecord& r : run.passes) {
    double expected = lambda;
    if (r.gain_ratio < 0.25) expected *= 4;
    if (r.gain_ratio > 0.75) expected /= 2;
    if (r.damping > expected) raised_in_pass = true;
    lambda = r.damping;
  }
  EXPECT_TRUE(raised_in_pass);
}

TEST(LevenbergMarquardtEngine, LimitReachedIsDoubtful) {
  for (int16_t limit : std::initializer_list<int16_t>{0, 1, 3}) {
    EngineRun run = RunLm(kExponential, kNoisyExponential, Block({1, 0.1}), Adjust({0, 1}), limit);
    EXPECT_EQ(run.summary.status.number, 1) << limit;
    const double s = SumOfSquaresAt(kExponential, kNoisyExponential, run.c);
    const double sy = SumOfSquaredOrdinates(kNoisyExponential.points());
    EXPECT_DOUBLE_EQ(run.summary.distance, std::sqrt(s / sy)) << limit;
  }
}

TEST(LevenbergMarquardtEngine, LargeOrdinatesRarelyMeetTheAbsoluteCriterion) {
  std::vector<double> xs, ys;
  for (int i = 0; i < 20; ++i) {
    xs.push_back(i);
    ys.push_back(1e7 * std::exp(0.1 * i) * (1 + 0.01 * ((i * 7) % 5 - 2)));
  }
  EngineRun run = RunLm(kExponential, Table{xs, ys}, Block({1e7, 0.1}), Adjust({0, 1}));
  EXPECT_EQ(run.summary.status.number, 1);
  EXPECT_EQ(run.summary.passes, 100);
}

TEST(LevenbergMarquardtEngine, FailingTrialEndsTheEngine) {
  // F = A, defined only up to 2: the first damped step from A = 1 towards 10
  // leaves the domain, and the engine ends with the evaluator's number.
  const LambdaModel bounded([](double, const double* c, int16_t& error) {
    if (c[0] > 2) error = 13;
    return c[0];
  });
  const Table table{{1, 2, 3}, {10, 10, 10}};
  EngineRun run = RunLm(bounded, table, Block({1}), Adjust({0}));
  EXPECT_EQ(run.summary.status.number, 13);
  EXPECT_EQ(run.summary.distance, 0);
  EXPECT_TRUE(run.passes.empty()) << "no pass completed";
}

TEST(LevenbergMarquardtEngine, FatalStatuses) {
  struct Case {
    const char* what;
    LambdaModel model;
    Table table;
    CoefficientBlock start;
    int16_t m;
    int16_t status;
  };
  const Case cases[] = {
      {"evaluation error at one abscissa", LambdaModel([](double x, const double* c, int16_t& e) {
         if (x < 0) e = 12;
         return c[0];
       }),
       Table{{1, -1}, {1, 1}}, Block({1}), 1, 12},
      {"error of a perturbed coefficient", LambdaModel([](double, const double* c, int16_t& e) {
         if (c[0] < 0) e = 13;
         return std::sqrt(std::abs(c[0]));
       }),
       Table{{1}, {1}}, Block({0}), 1, 13},
      {"residual beyond 1e18", LambdaModel([](double, const double*, int16_t&) { return 2e18; }),
       Table{{1}, {1}}, Block({1}), 1, 21},
      {"all ordinates zero", LambdaModel([](double, const double* c, int16_t&) { return c[0]; }),
       Table{{1, 2}, {0, 0}}, Block({1}), 1, 22},
      {"no point", LambdaModel([](double, const double* c, int16_t&) { return c[0]; }), Table{},
       Block({1}), 0, 22},
  };
  for (const Case& c : cases) {
    EngineRun run = RunLm(c.model, c.table, c.start, c.m == 0 ? Adjust({}) : Adjust({0}));
    EXPECT_EQ(run.summary.status.number, c.status) << c.what;
    EXPECT_EQ(run.summary.distance, 0) << c.what;
  }
}

}  // namespace
}  // namespace korvelan
