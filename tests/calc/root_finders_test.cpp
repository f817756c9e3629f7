// Newton's method and the bisection over hand-written functions: the
// stopping rules, the substitutes for a zero step or derivative, the rules
// that narrow the interval, and what a failed or unbounded evaluation gives.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "calc/RootFinders.h"
#include "formula/MathOperations.h"

namespace korvelan {
namespace {

constexpr int16_t kLogError = runtime_error::kLogarithm;

// A function that counts its evaluations.
struct Counted {
  RealFunction inner;
  int calls = 0;
  RealFunction AsFunction() {
    return [this](double x, int16_t& status) {
      ++calls;
      return inner(x, status);
    };
  }
};

double Square(double x, int16_t& status) {
  status = 0;
  return x * x;
}

// Defined only for x > 0, like LN.
double Log(double x, int16_t& status) {
  status = 0;
  if (x <= 0) {
    status = kLogError;
    return x;
  }
  return std::log(x);
}

TEST(NewtonSolveTest, Cases) {
  struct Case {
    const char* what;
    RealFunction f;
    double start, y;
    int16_t status;
    double root;  // checked when the status is 0
  };
  const Case cases[] = {
      {"square root of 2", Square, 1, 2, 0, std::sqrt(2.0)},
      {"negative start finds the negative root", Square, -3, 2, 0, -std::sqrt(2.0)},
      // h = 1e-6 at 0, the estimate (0 - 0) / h is 0, replaced by 1e-6: the
      // first step lands at 4e6, from where the halving steps come back.
      {"start 0 with a zero derivative", Square, 0, 4, 0, 2},
      {"cubic",
       [](double x, int16_t& s) {
         s = 0;
         return x * x * x - x;
       },
       2, 6, 0, 2},
      {"logarithm", Log, 1, 1, 0, std::exp(1.0)},
      {"no real root: the 200 steps run out", Square, 1, -1, solve_status::kNotSolved, 0},
  };
  for (const Case& c : cases) {
    double x = c.start;
    int16_t status = -1;
    NewtonSolve(c.f, x, c.y, status);
    EXPECT_EQ(status, c.status) << c.what;
    if (c.status == 0) {
      EXPECT_NEAR(x, c.root, 1e-6) << c.what;
      int16_t s = 0;
      EXPECT_LE(std::abs(c.f(x, s) - c.y), kNewtonResidualBound) << c.what;
    }
  }
}

TEST(NewtonSolveTest, AStartOnTheRootEvaluatesOnce) {
  Counted f{Square};
  double x = 3;
  int16_t status = -1;
  NewtonSolve(f.AsFunction(), x, 9, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(f.calls, 1);
}

TEST(NewtonSolveTest, AFlatFunctionTakesLongStepsUntilTheCap) {
  // Every derivative estimate is 0, replaced by 1e-6: each step moves x by
  // -(1 - 0) / 1e-6. No divergence test stops it before the 200th step.
  Counted f{[](double, int16_t& s) {
    s = 0;
    return 1.0;
  }};
  double x = 0;
  int16_t status = 0;
  NewtonSolve(f.AsFunction(), x, 0, status);
  EXPECT_EQ(status, solve_status::kNotSolved);
  EXPECT_DOUBLE_EQ(x, -200 * 1e6);
  EXPECT_EQ(f.calls, 1 + 3 * kNewtonStepLimit);
}

TEST(NewtonSolveTest, AFailedEvaluationStopsWithItsNumberAndKeepsTheIterate) {
  // x + 10 from 1: one exact step to -10, outside the domain.
  Counted f{[](double x, int16_t& s) {
    s = x < 0 ? kLogError : 0;
    return x + 10;
  }};
  double x = 1;
  int16_t status = 0;
  NewtonSolve(f.AsFunction(), x, 0, status);
  EXPECT_EQ(status, kLogError);
  EXPECT_NEAR(x, -10, 1e-9);
  EXPECT_EQ(f.calls, 4);

  // A failure in the derivative estimate at the start.
  x = 0;
  Counted log{Log};
  NewtonSolve(log.AsFunction(), x, 1, status);
  EXPECT_EQ(status, kLogError);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(log.calls, 1);
}

TEST(NewtonSolveTest, UnboundedValuesEndAsOverflow) {
  struct Case {
    const char* what;
    RealFunction f;
    double start_x;
  };
  const Case cases[] = {
      // The step 1e36 / 1e-6 leaves the 6-byte range: x stays where it was.
      {"iterate beyond the range",
       [](double, int16_t& s) {
         s = 0;
         return 1e36;
       },
       5},
      {"not a number",
       [](double, int16_t& s) {
         s = 0;
         return std::nan("");
       },
       5},
      {"infinite",
       [](double, int16_t& s) {
         s = 0;
         return std::numeric_limits<double>::infinity();
       },
       5},
  };
  for (const Case& c : cases) {
    double x = c.start_x;
    int16_t status = 0;
    NewtonSolve(c.f, x, 0, status);
    EXPECT_EQ(status, runtime_error::kOverflow) << c.what;
    EXPECT_EQ(x, c.start_x) << c.what;
  }
}

TEST(BisectionSolveTest, Cases) {
  struct Case {
    const char* what;
    RealFunction f;
    double a, b, y;
    int16_t status;
    double root;   // the middle of the narrowed interval, when solved
    double width;  // b - a at the end
  };
  const double narrowed = 1.0 / (1 << kBisectionPasses);
  const Case cases[] = {
      // f(a) - Y is 0 at the first pass: b := a, and so on for every pass.
      {"zero at the lower bound", Square, 2, 6, 4, 0, 2, 0},
      {"all three values positive", Square, 3, 5, 4, solve_status::kNotSolved, 0, 2},
      {"all three values negative", Square, 3, 5, 30, solve_status::kNotSolved, 0, 2},
      // Roots 1.1 and 3, f(2) of opposite sign to both ends: the left half.
      {"two roots: the left one",
       [](double x, int16_t& s) {
         s = 0;
         return (x - 1.1) * (x - 3);
       },
       0, 4, 0, 0, 1.1, 4 * narrowed},
      {"zero in the middle",
       [](double x, int16_t& s) {
         s = 0;
         return x;
       },
       -1, 1, 0, 0, 0, 0},
      {"zero at the upper bound",
       [](double x, int16_t& s) {
         s = 0;
         return x;
       },
       -3, 0, 0, 0, 0, 0},
      {"decreasing function",
       [](double x, int16_t& s) {
         s = 0;
         return 5.3 - x;
       },
       0, 8, 2, 0, 3.3, 8 * narrowed},
      {"square root of 2", Square, 0, 4, 2, 0, std::sqrt(2.0), 4 * narrowed},
  };
  for (const Case& c : cases) {
    double a = c.a, b = c.b;
    int16_t status = -1;
    BisectionSolve(c.f, a, b, c.y, status);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_DOUBLE_EQ(b - a, c.width) << c.what;
    if (c.status == 0) {
      EXPECT_NEAR((a + b) / 2, c.root, 4 * narrowed) << c.what;
    }
  }
}

TEST(BisectionSolveTest, TwentyPassesOfThreeEvaluations) {
  Counted f{Square};
  double a = 0, b = 4;
  int16_t status = 0;
  BisectionSolve(f.AsFunction(), a, b, 2, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(f.calls, 3 * kBisectionPasses);
}

TEST(BisectionSolveTest, AFailedEvaluationStopsWithItsNumber) {
  // LN on [-1, 3]: the very first evaluation fails; the bounds stay.
  Counted f{Log};
  double a = -1, b = 3;
  int16_t status = 0;
  BisectionSolve(f.AsFunction(), a, b, 0, status);
  EXPECT_EQ(status, kLogError);
  EXPECT_EQ(f.calls, 1);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 3);

  // x for Y = 0.7 on [0, 4] keeps [0, 2], then [0, 1]; the middle 0.5 of
  // the third pass fails: the passes stop there, the bounds as narrowed.
  Counted g{[](double x, int16_t& s) {
    s = x == 0.5 ? kLogError : 0;
    return x;
  }};
  a = 0;
  b = 4;
  BisectionSolve(g.AsFunction(), a, b, 0.7, status);
  EXPECT_EQ(status, kLogError);
  EXPECT_EQ(g.calls, 3 + 3 + 2);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST(BisectionSolveTest, UnboundedValuesEndAsOverflow) {
  double a = 0, b = 1;
  int16_t status = 0;
  BisectionSolve(
      [](double, int16_t& s) {
        s = 0;
        return std::nan("");
      },
      a, b, 0, status);
  EXPECT_EQ(status, runtime_error::kOverflow);
}

}  // namespace
}  // namespace korvelan
