// The Gauss-Newton engine of "Moindres Carrés" and the derivative it shares
// with the Levenberg-Marquardt engine, on hand-written models.

#include <gtest/gtest.h>

#include <initializer_list>

#include <cmath>
#include <limits>
#include <vector>

#include "FitTestSupport.h"
#include "fit/FitProblem.h"
#include "fit/LeastSquaresEngine.h"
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
using fittest::RunLeastSquares;

TEST(CoefficientDerivative, StepIsRelativeWithAFloor) {
  struct Case {
    double c0, h;
  };
  const Case cases[] = {{0, 1e-7}, {1000, 0.01}, {-1000, 0.01}, {0.001, 1e-7}, {1, 1e-5}};
  for (const Case& c : cases) {
    std::vector<double> seen;
    LambdaModel record([&seen](double, const double* k, int16_t&) {
      seen.push_back(k[1]);
      return 3 * k[1];
    });
    CoefficientBlock block = Block({7, c.c0});
    int16_t error = -1;
    const double d = CoefficientDerivative(record, block, 1, 0.5, error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_DOUBLE_EQ(seen[0], c.c0 + c.h) << c.c0;
    EXPECT_DOUBLE_EQ(seen[1], c.c0 - c.h) << c.c0;
    EXPECT_NEAR(d, 3, 1e-6) << c.c0;
    EXPECT_EQ(block[1], c.c0) << "the coefficient is put back";
  }
}

TEST(CoefficientDerivative, AFailingPerturbationEndsWithItsNumber) {
  LambdaModel sqrt_a([](double, const double* c, int16_t& error) {
    if (c[0] < 0) error = 13;
    return std::sqrt(std::abs(c[0]));
  });
  CoefficientBlock block = Block({0});
  int16_t error = 0;
  CoefficientDerivative(sqrt_a, block, 0, 1, error);
  EXPECT_EQ(error, 13);
  EXPECT_EQ(block[0], 0);
}

TEST(LeastSquaresEngine, FitsALineAndStopsWhenTheDistanceSettles) {
  EngineRun run = RunLeastSquares(kLine, kExactLine, Block({1, 1}), Adjust({0, 1}));
  EXPECT_EQ(run.summary.status.number, 0);
  EXPECT_NEAR(run.c[0], 2, 1e-9);
  EXPECT_NEAR(run.c[1], 1, 1e-9);
  EXPECT_NEAR(run.summary.distance, 0, 1e-9);
  // Pass 1 corrects, pass 2 measures 0 (a change beyond 5e-5), pass 3 confirms.
  EXPECT_EQ(run.summary.passes, 3);
}

TEST(LeastSquaresEngine, FitsAnExponential) {
  const Table table = Table::Of([](double x) { return 2 * std::exp(0.3 * x); }, {0, 1, 2, 3, 4, 5});
  const LambdaModel model(
      [](double x, const double* c, int16_t&) { return c[0] * std::exp(c[1] * x); });
  EngineRun run = RunLeastSquares(model, table, Block({1.5, 0.25}), Adjust({0, 1}));
  EXPECT_EQ(run.summary.status.number, 0);
  EXPECT_NEAR(run.c[0], 2, 1e-6);
  EXPECT_NEAR(run.c[1], 0.3, 1e-7);
}

TEST(LeastSquaresEngine, WithoutAdjustedCoefficientsMeasuresOnce) {
  LambdaModel line([](double x, const double* c, int16_t&) { return c[0] * x + c[1]; });
  EngineRun run = RunLeastSquares(line, kExactLine, Block({1, 1}), Adjust({}));
  EXPECT_EQ(run.summary.status.number, 0);
  EXPECT_EQ(run.c, Block({1, 1}));
  EXPECT_EQ(line.calls(), 5) << "one evaluation per point";
  double s = 0, sy = 0;
  for (size_t i = 0; i < kExactLine.x.size(); ++i) {
    const double r = kExactLine.y[i] - (kExactLine.x[i] + 1);
    s += r * r;
    sy += kExactLine.y[i] * kExactLine.y[i];
  }
  EXPECT_DOUBLE_EQ(run.summary.distance, std::sqrt(s / sy));
}

TEST(LeastSquaresEngine, IterationLimit) {
  struct Case {
    const char* what;
    int16_t limit;
    CoefficientBlock start;
    int16_t status;
    double distance;
    bool corrected;
  };
  const Case cases[] = {
      // Below 1: nothing is done and the distance keeps its reset value.
      {"limit 0", 0, Block({1, 1}), 1, 0, false},
      {"limit -3", -3, Block({1, 1}), 1, 0, false},
      // One correction from F = 0 everywhere: the distance of F = 0 is 1.
      {"limit 1", 1, Block({0, 0}), 1, 1, true},
      // A start that already fits stops after its one correction.
      {"limit 1 fitted", 1, Block({2, 1}), 0, 0, true},
  };
  for (const Case& c : cases) {
    EngineRun run = RunLeastSquares(kLine, kExactLine, c.start, Adjust({0, 1}), c.limit);
    EXPECT_EQ(run.summary.status.number, c.status) << c.what;
    EXPECT_NEAR(run.summary.distance, c.distance, 1e-12) << c.what;
    if (c.corrected) {
      EXPECT_NEAR(run.c[0], 2, 1e-9) << c.what;
      EXPECT_NEAR(run.c[1], 1, 1e-9) << c.what;
    } else {
      EXPECT_EQ(run.c, c.start) << c.what;
    }
  }
}

TEST(LeastSquaresEngine, DistanceIsTheOneBeforeTheLastCorrection) {
  // Noisy points: after two passes the distance is the one measured at the
  // start of pass 2, at the coefficients of the first correction.
  const Table noisy{{1, 2, 3, 4}, {3.1, 4.9, 7.2, 8.8}};
  const LambdaModel model(
      [](double x, const double* c, int16_t&) { return c[0] * std::exp(c[1] * x); });
  EngineRun one = RunLeastSquares(model, noisy, Block({2, 0.3}), Adjust({0, 1}), 1);
  EngineRun two = RunLeastSquares(model, noisy, Block({2, 0.3}), Adjust({0, 1}), 2);
  double s = 0, sy = 0;
  for (size_t i = 0; i < noisy.x.size(); ++i) {
    const double r = noisy.y[i] - one.c[0] * std::exp(one.c[1] * noisy.x[i]);
    s += r * r;
    sy += noisy.y[i] * noisy.y[i];
  }
  EXPECT_EQ(two.summary.status.number, 1);
  EXPECT_DOUBLE_EQ(two.summary.distance, std::sqrt(s / sy));
  EXPECT_NE(two.c, one.c) << "the second correction is in the coefficients";
}

TEST(LeastSquaresEngine, DegenerateColumnsGiveAZeroPivot) {
  struct Case {
    const char* what;
    LambdaModel model;
    CoefficientBlock start;
  };
  const Case cases[] = {
      // A and B enter only through their sum and start equal.
      {"A+B", LambdaModel([](double x, const double* c, int16_t&) { return (c[0] + c[1]) * x; }),
       Block({1, 1})},
      // B is adjusted but F does not use it.
      {"unused B", LambdaModel([](double x, const double* c, int16_t&) { return c[0] * x; }),
       Block({1, 5})},
  };
  for (const Case& c : cases) {
    EngineRun run = RunLeastSquares(c.model, kExactLine, c.start, Adjust({0, 1}));
    EXPECT_EQ(run.summary.status.number, 2) << c.what;
    EXPECT_EQ(run.c, c.start) << c.what << ": no correction was added";
  }
}

TEST(LeastSquaresEngine, FixedCoefficientsStayAsTheyAre) {
  // B fixed at a wrong value: A alone is adjusted, B and the unused C stay.
  EngineRun run = RunLeastSquares(kLine, kExactLine, Block({1, 0.5, 9}), Adjust({0}));
  EXPECT_EQ(run.summary.status.number, 0);
  EXPECT_EQ(run.c[1], 0.5);
  EXPECT_EQ(run.c[2], 9);
  EXPECT_NEAR(run.c[0], (2 * 55.0 + 15 - 0.5 * 15) / 55.0, 1e-9);
}

TEST(LeastSquaresEngine, EvaluationErrorsEndTheEngineWithTheirNumber) {
  struct Case {
    const char* what;
    LambdaModel model;
    CoefficientBlock start;
    int16_t status;
  };
  const Case cases[] = {
      // LN(X*A) fails at the negative abscissa.
      {"one abscissa", LambdaModel([](double x, const double* c, int16_t& error) {
         if (x * c[0] <= 0) error = 12;
         return error ? 0 : std::log(x * c[0]);
       }),
       Block({1}), 12},
      // SQRT(A)*X is fine at A = 0, not at A - 1e-7.
      {"perturbed coefficient", LambdaModel([](double x, const double* c, int16_t& error) {
         if (c[0] < 0) error = 13;
         return std::sqrt(std::abs(c[0])) * x;
       }),
       Block({0}), 13},
  };
  const Table with_negative{{1, -2, 3}, {1, 2, 3}};
  for (const Case& c : cases) {
    EngineRun run = RunLeastSquares(c.model, with_negative, c.start, Adjust({0}));
    EXPECT_EQ(run.summary.status.number, c.status) << c.what;
  }
}

TEST(LeastSquaresEngine, MagnitudeBoundsGiveOverflow) {
  struct Case {
    const char* what;
    LambdaModel model;
    Table table;
  };
  const Case cases[] = {
      {"residual beyond 1e18", LambdaModel([](double, const double*, int16_t&) { return 2e18; }),
       Table{{1}, {1}}},
      {"sum of squares beyond 1e36", LambdaModel([](double, const double*, int16_t&) { return 0; }),
       Table{{1, 2}, {9e17, 9e17}}},
      {"derivative beyond 1e18",
       LambdaModel([](double, const double* c, int16_t&) { return (c[0] - 1) * 1e30; }),
       Table{{1}, {1}}},
  };
  for (const Case& c : cases) {
    EngineRun run = RunLeastSquares(c.model, c.table, Block({1}), Adjust({0}));
    EXPECT_EQ(run.summary.status.number, 21) << c.what;
  }
}

TEST(LeastSquaresEngine, ZeroOrdinatesOrNoPointAreFatal) {
  const Table zeros{{1, 2, 3}, {0, 0, 0}};
  const Table empty{};
  for (const Table* table : {&zeros, &empty}) {
    for (int16_t m : std::initializer_list<int16_t>{0, 2}) {
      EngineRun run =
          RunLeastSquares(kLine, *table, Block({1, 1}), m == 0 ? Adjust({}) : Adjust({0, 1}));
      EXPECT_EQ(run.summary.status.number, 22);
      EXPECT_EQ(run.summary.distance, 0);
      EXPECT_EQ(run.c, Block({1, 1}));
    }
  }
}

TEST(LeastSquaresEngine, NothingNonFiniteLeavesTheEngine) {
  // A model that answers NaN without an error (the evaluator never does):
  // the engine turns it into an overflow and a distance of 0.
  const LambdaModel nan_model([](double, const double* c, int16_t&) {
    return c[0] > 1.5 ? std::numeric_limits<double>::quiet_NaN() : c[0];
  });
  for (int16_t limit : std::initializer_list<int16_t>{2, 20}) {
    EngineRun run =
        RunLeastSquares(nan_model, Table{{1, 2}, {3, 3}}, Block({1}), Adjust({0}), limit);
    EXPECT_TRUE(std::isfinite(run.summary.distance)) << limit;
    EXPECT_EQ(run.summary.status.number, 21) << limit;
  }
}

TEST(LeastSquaresEngine, TheFirstChangeIsMeasuredFromTheStartDistance) {
  // A start that fits measures 0 in pass 1: from a start distance of 0.5
  // that is a change, and pass 2 confirms; from 0 pass 1 confirms at once.
  struct Case {
    double start_distance;
    int16_t passes;
  };
  for (const Case& c : {Case{0.5, 2}, Case{0, 1}}) {
    CoefficientBlock block = Block({2, 1});
    const FitSummary summary = LeastSquaresEngine({kLine, kExactLine.points(), Adjust({0, 1})},
                                                  block, {20, c.start_distance});
    EXPECT_EQ(summary.status.number, 0) << c.start_distance;
    EXPECT_EQ(summary.passes, c.passes) << c.start_distance;
    EXPECT_EQ(summary.distance, 0) << c.start_distance;
  }
}

}  // namespace
}  // namespace korvelan
