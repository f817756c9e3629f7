// The Runge-Kutta integrators over hand-written right-hand sides: known
// solutions of order 1, 2, 3 and 7 with explicit tolerances, the sampling
// of the interval, the stops (failed evaluation, overflow, interruption) and
// the problems refused before any step.

#include "ode/RungeKutta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/Real6.h"

namespace korvelan {
namespace {

// Each test drives an integrator with a lambda slope that returns the highest derivative and
// reports through its status argument, 0 meaning success. The integrator hands back an OdeSolution
// whose x and y hold count samples, the start point at index 0, so a full run has one point more
// than it has intervals. Tests check count with ASSERT before they index a fixed point, since a
// stopped run keeps fewer. The value below is an arbitrary nonzero status for a slope to report,
// expected back unchanged in the solution.
constexpr int16_t kDivisionByZero = 4;

// Fineness is the number of Runge-Kutta steps inside one sampled interval, so h = (x1 - x0) /
// (intervals * fineness): Grid(0, 1, 10, 10) steps by 0.01 and samples every tenth step. Nothing
// is validated here, which lets the refusal test build grids that are out of range.
OdeGrid Grid(double x0, double x1, int16_t fineness, int16_t intervals) {
  OdeGrid g;
  g.x0 = x0;
  g.x1 = x1;
  g.fineness = fineness;
  g.intervals = intervals;
  return g;
}

// Every sampled abscissa is X0 + k (X1 - X0) / N.
void ExpectEvenAbscissas(const OdeSolution& s, const OdeGrid& g, double tolerance) {
  // An empty solution passes without a single check, so callers assert the count first.
  for (int k = 0; k < s.count; ++k)
    EXPECT_NEAR(s.x[static_cast<size_t>(k)], g.x0 + k * (g.x1 - g.x0) / g.intervals, tolerance)
        << "point " << k;
}

TEST(RungeKuttaFirstOrder, ExponentialFollowsTheSchemeAndTheTrueSolution) {
  const OdeGrid g = Grid(0, 1, 10, 10);
  const FirstOrderSlope f = [](double, double y, int16_t& status) {
    status = 0;
    return y;
  };
  const OdeSolution s = IntegrateFirstOrder(f, g, 1);
  ASSERT_EQ(s.status, 0);
  ASSERT_EQ(s.count, 11);
  ExpectEvenAbscissas(s, g, 1e-14);
  // For y' = y one classical step multiplies y by 1 + h + h^2/2 + h^3/6 +
  // h^4/24: the scheme itself, to rounding; the true solution to O(h^4).
  const double h = 0.01;
  const double growth = 1 + h + h * h / 2 + h * h * h / 6 + h * h * h * h / 24;
  for (int k = 0; k <= 10; ++k) {
    const double y = s.y[static_cast<size_t>(k)];
    // Point k lies 10 k steps from the start, so the last one is growth to the power 100. This
    // tight bound catches a wrong weight in the scheme, while the looser one below leaves room for
    // its truncation error, about 2e-10 at x = 1.
    EXPECT_NEAR(y, std::pow(growth, 10 * k), 1e-13) << "point " << k;
    EXPECT_NEAR(y, std::exp(s.x[static_cast<size_t>(k)]), 1e-9) << "point " << k;
  }
}

// With f of x alone the scheme is Simpson's rule: exact up to y of degree 4.
TEST(RungeKuttaFirstOrder, ExactWhenTheSolutionIsAPolynomialOfDegreeUpToFour) {
  // Each slope is the derivative of the solution beside it. The third case starts at a negative X0
  // with a nonzero value, (-3)^3 + 3 = -24.
  struct Case {
    double (*slope)(double);
    double (*solution)(double);
    double x0, x1;
    int16_t intervals;
  };
  const Case cases[] = {
      {[](double x) { return x; }, [](double x) { return x * x / 2; }, 0, 2, 2},
      {[](double x) { return 4 * x * x * x; }, [](double x) { return x * x * x * x; }, 0, 2, 2},
      {[](double x) { return 3 * x * x - 1; }, [](double x) { return x * x * x - x; }, -3, 1, 4},
  };
  for (const Case& c : cases) {
    // Fineness 1 makes every step h = 1, so a scheme of lower degree could not hide its error
    // behind small steps. For 4x^3 on [0, 1] the rule gives (0 + 4 * 0.5 + 4) / 6 = 1, which is
    // 1^4.
    const OdeGrid g = Grid(c.x0, c.x1, 1, c.intervals);
    const FirstOrderSlope f = [&c](double x, double, int16_t& status) {
      status = 0;
      return c.slope(x);
    };
    const OdeSolution s = IntegrateFirstOrder(f, g, c.solution(c.x0));
    ASSERT_EQ(s.status, 0);
    ASSERT_EQ(s.count, c.intervals + 1);
    for (int k = 0; k < s.count; ++k) {
      const double x = s.x[static_cast<size_t>(k)];
      EXPECT_NEAR(s.y[static_cast<size_t>(k)], c.solution(x), 1e-12) << "x = " << x;
    }
  }
}

TEST(RungeKuttaSecondOrder, HarmonicOscillatorGivesTheSine) {
  const OdeGrid g = Grid(0, 3.14159, 10, 20);
  int evaluations = 0;
  const SecondOrderSlope f = [&evaluations](double, double y, double, int16_t& status) {
    ++evaluations;
    status = 0;
    return -y;
  };
  const OdeSolution s = IntegrateSecondOrder(f, g, 0, 1);
  ASSERT_EQ(s.status, 0);
  ASSERT_EQ(s.count, 21);
  // Four slopes per step and 200 steps make exactly 800 calls, so an extra evaluation at the start
  // or the end would fail here.
  EXPECT_EQ(evaluations, 4 * 20 * 10);
  for (int k = 0; k <= 20; ++k) {
    const double x = s.x[static_cast<size_t>(k)];
    EXPECT_NEAR(s.y[static_cast<size_t>(k)], std::sin(x), 2e-8) << "x = " << x;
  }
  // The interval stops just short of pi, where the sine is still about 2.7e-6, hence the wider
  // tolerance.
  EXPECT_NEAR(s.y[20], 0, 1e-5);
}

// y'' = f(x, y, y') gets y' as its third argument: y'' = -y' from y'(0) = 1
// is y = 1 - exp(-x).
TEST(RungeKuttaSecondOrder, TheSlopeSeesTheDerivative) {
  const OdeGrid g = Grid(0, 2, 20, 10);
  const SecondOrderSlope f = [](double, double, double dy, int16_t& status) {
    status = 0;
    return -dy;
  };
  // The two values after the grid are y and y' at X0, in that order.
  const OdeSolution s = IntegrateSecondOrder(f, g, 0, 1);
  ASSERT_EQ(s.count, 11);
  for (int k = 0; k <= 10; ++k) {
    const double x = s.x[static_cast<size_t>(k)];
    EXPECT_NEAR(s.y[static_cast<size_t>(k)], 1 - std::exp(-x), 1e-10) << "x = " << x;
  }
}

// The system form of order 2 is the same scheme as the second-order one,
// and its second component is the derivative.
TEST(RungeKuttaNthOrder, OrderTwoMatchesTheSecondOrderIntegratorAndStoresEitherComponent) {
  const OdeGrid g = Grid(0, 3.14159, 10, 20);
  const SecondOrderSlope f2 = [](double, double y, double, int16_t& status) {
    status = 0;
    return -y;
  };
  const NthOrderSlope fn = [](double, const double* v, int16_t& status) {
    status = 0;
    return -v[0];
  };
  const double initial[2] = {0, 1};
  const OdeSolution second = IntegrateSecondOrder(f2, g, 0, 1);
  // The stored component counts from 1 while the slope's array counts from 0: 1 stores y, which is
  // v[0], and 2 stores y'. The empty last argument means that no interruption is asked for.
  const OdeSolution y = IntegrateNthOrder(2, fn, g, initial, 1, {});
  const OdeSolution dy = IntegrateNthOrder(2, fn, g, initial, 2, {});
  ASSERT_EQ(y.count, 21);
  ASSERT_EQ(dy.count, 21);
  EXPECT_EQ(dy.y[0], 1);
  for (size_t k = 0; k <= 20; ++k) {
    EXPECT_EQ(y.x[k], second.x[k]);
    // Equality is exact, so both integrators must round alike. Reordering the arithmetic in just
    // one of them can break this even when the algebra is unchanged.
    EXPECT_EQ(y.y[k], second.y[k]);
    EXPECT_EQ(dy.x[k], second.x[k]);
    EXPECT_NEAR(dy.y[k], std::cos(dy.x[k]), 2e-8) << "x = " << dy.x[k];
  }
}

// y''' = 6y'' - 11y' + 6y has the solution e^x + e^2x + e^3x for y(0) = 3,
// y'(0) = 6, y''(0) = 14; the three stored components are y, y', y''.
TEST(RungeKuttaNthOrder, ThirdOrderLinearEquation) {
  const OdeGrid g = Grid(0, 1, 20, 10);
  // The characteristic polynomial is (r - 1)(r - 2)(r - 3), hence the three exponentials. The
  // start values are 1 + 1 + 1, 1 + 2 + 3 and 1 + 4 + 9.
  const NthOrderSlope f = [](double, const double* v, int16_t& status) {
    status = 0;
    return 6 * v[2] - 11 * v[1] + 6 * v[0];
  };
  const double initial[3] = {3, 6, 14};
  using Exact = double (*)(double);
  const Exact exact[3] = {
      [](double x) { return std::exp(x) + std::exp(2 * x) + std::exp(3 * x); },
      [](double x) { return std::exp(x) + 2 * std::exp(2 * x) + 3 * std::exp(3 * x); },
      [](double x) { return std::exp(x) + 4 * std::exp(2 * x) + 9 * std::exp(3 * x); },
  };
  for (int stored = 1; stored <= 3; ++stored) {
    const OdeSolution s = IntegrateNthOrder(3, f, g, initial, stored, {});
    ASSERT_EQ(s.status, 0);
    ASSERT_EQ(s.count, 11);
    for (int k = 0; k <= 10; ++k) {
      const double x = s.x[static_cast<size_t>(k)];
      const double want = exact[stored - 1](x);
      // The tolerance is relative because the components grow very differently: at x = 1, y is
      // about 30 and y'' about 213.
      EXPECT_NEAR(s.y[static_cast<size_t>(k)], want, 2e-7 * want)
          << "component " << stored << ", x = " << x;
    }
  }
}

TEST(RungeKuttaNthOrder, ThirdDerivativeZeroGivesTheQuadraticExactly) {
  // The step is 0.25 / 3, which binary cannot hold exactly, so the exact polynomial is still
  // compared with a small tolerance.
  const OdeGrid g = Grid(0, 2, 3, 8);
  const NthOrderSlope f = [](double, const double*, int16_t& status) {
    status = 0;
    return 0.0;
  };
  const double initial[3] = {1, 2, 2};
  const OdeSolution s = IntegrateNthOrder(3, f, g, initial, 1, {});
  ASSERT_EQ(s.count, 9);
  for (int k = 0; k <= 8; ++k) {
    const double x = s.x[static_cast<size_t>(k)];
    EXPECT_NEAR(s.y[static_cast<size_t>(k)], 1 + 2 * x + x * x, 1e-12) << "x = " << x;
  }
}

// The slope gets the trial values of the current order, the slots beyond it
// at 0, and at order 7 the seventh value too (which the formula cannot see).
TEST(RungeKuttaNthOrder, SlotsBeyondTheOrderStayZeroAndTheSeventhComponentIsIntegrated) {
  for (int order = 1; order <= kMaxOdeOrder; ++order) {
    bool clean = true;
    const NthOrderSlope f = [&](double, const double* v, int16_t& status) {
      status = 0;
      // This reads the array up to kMaxOdeOrder at every order, so the integrator must always pass
      // that many slots. At the highest order the loop has nothing to check.
      for (int m = order; m < kMaxOdeOrder; ++m) clean = clean && v[m] == 0;
      return 1.0;
    };
    // Only as many start values as the order exist, so the integrator must not read beyond them.
    std::vector<double> initial(static_cast<size_t>(order), 1.0);
    const OdeSolution s = IntegrateNthOrder(order, f, Grid(0, 1, 2, 4), initial.data(), 1, {});
    EXPECT_EQ(s.status, 0) << "order " << order;
    EXPECT_TRUE(clean) << "order " << order;
  }
  // y(7) = 0 from y(6)(0) = 1: y(5) = x exactly, y(6) stays 1.
  const NthOrderSlope zero = [](double, const double*, int16_t& status) {
    status = 0;
    return 0.0;
  };
  const double initial[7] = {0, 0, 0, 0, 0, 0, 1};
  const OdeGrid g = Grid(0, 3, 1, 3);
  // Stored component 6 is y(5) and component 7 is y(6).
  const OdeSolution fifth = IntegrateNthOrder(7, zero, g, initial, 6, {});
  const OdeSolution sixth = IntegrateNthOrder(7, zero, g, initial, 7, {});
  ASSERT_EQ(fifth.count, 4);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(fifth.y[k], fifth.x[k], 1e-14);
    EXPECT_EQ(sixth.y[k], 1);
  }
}

TEST(RungeKuttaStops, AFailedEvaluationKeepsThePointsReachedBeforeIt) {
  // y' = 1/x from -2 to 1 in three intervals: the last slope of the second
  // interval needs x = 0.
  const FirstOrderSlope f = [](double x, double, int16_t& status) {
    status = 0;
    if (x == 0) {
      status = kDivisionByZero;
      return 0.0;
    }
    return 1 / x;
  };
  // With h = 1 the second interval takes slopes at -1, -0.5, -0.5 and 0. These values are exact in
  // binary, so the comparison with 0 above does hit. The unfinished interval leaves no point.
  const OdeSolution s = IntegrateFirstOrder(f, Grid(-2, 1, 1, 3), 0);
  EXPECT_EQ(s.status, kDivisionByZero);
  ASSERT_EQ(s.count, 2);
  EXPECT_EQ(s.x[0], -2);
  EXPECT_EQ(s.x[1], -1);
  EXPECT_TRUE(std::isfinite(s.y[1]));
}

TEST(RungeKuttaStops, AStateBeyondTheStorableRangeStopsWithTheOverflowError) {
  const FirstOrderSlope f = [](double, double, int16_t& status) {
    status = 0;
    // The slope reports success, so only the integrator's own check of the state can stop the run.
    return 1e36;
  };
  // y reaches 1E38 in the first interval and 2E38, beyond 1.7E38, in the
  // second.
  const OdeSolution s = IntegrateFirstOrder(f, Grid(0, 400, 1, 4), 0);
  EXPECT_EQ(s.status, kOdeOverflow);
  ASSERT_EQ(s.count, 2);
  for (int k = 0; k < s.count; ++k) EXPECT_TRUE(FitsReal6(s.y[static_cast<size_t>(k)]));

  const NthOrderSlope nan = [](double, const double*, int16_t& status) {
    status = 0;
    // NaN makes every ordered comparison false, so a check that only asks whether a value is too
    // large would let it through. The start point is stored before the first step and remains.
    return std::numeric_limits<double>::quiet_NaN();
  };
  const double initial[2] = {0, 0};
  const OdeSolution n = IntegrateNthOrder(2, nan, Grid(0, 1, 1, 2), initial, 1, {});
  EXPECT_EQ(n.status, kOdeOverflow);
  EXPECT_EQ(n.count, 1);
}

TEST(RungeKuttaStops, TheInterruptionIsAskedOncePerIntervalAndKeepsThePointsSoFar) {
  const NthOrderSlope f = [](double, const double* v, int16_t& status) {
    status = 0;
    return -v[0];
  };
  const double initial[2] = {0, 1};
  int asked = 0;
  const OdeInterruption never = [&asked] {
    ++asked;
    return false;
  };
  const OdeSolution full = IntegrateNthOrder(2, f, Grid(0, 1, 50, 10), initial, 1, never);
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(full.count, 11);
  // The grid has 500 steps but only 10 intervals, so asking at every step would give 500.
  EXPECT_EQ(asked, 10);

  // Both callbacks count in the same variable, so it must restart from 0 for the third call to be
  // the one that stops.
  asked = 0;
  const OdeInterruption at_third = [&asked] { return ++asked == 3; };
  const OdeSolution cut = IntegrateNthOrder(2, f, Grid(0, 1, 50, 10), initial, 1, at_third);
  EXPECT_EQ(cut.status, kOdeInterrupted);
  // The start point and two finished intervals remain; the third question comes before the third
  // interval's point is stored.
  ASSERT_EQ(cut.count, 3);
  EXPECT_EQ(cut.y[2], full.y[2]);
}

TEST(RungeKuttaSampling, ManySubStepsStillEndEvenlyAtX1) {
  // 98 is the largest number of intervals accepted, and 98 * 499 = 48902 steps give rounding
  // errors in x plenty of room to add up.
  const OdeGrid g = Grid(-1.5, 7.25, 499, 98);
  long evaluations = 0;
  const FirstOrderSlope f = [&evaluations](double, double, int16_t& status) {
    ++evaluations;
    status = 0;
    return 1.0;
  };
  const OdeSolution s = IntegrateFirstOrder(f, g, 0);
  ASSERT_EQ(s.count, 99);
  EXPECT_EQ(evaluations, 4L * 98 * 499);
  ExpectEvenAbscissas(s, g, 1e-12);
  EXPECT_NEAR(s.x[98], 7.25, 1e-12);
  for (size_t k = 1; k < 99; ++k) EXPECT_GT(s.x[k], s.x[k - 1]);
  // With slope 1 and y = 0 at X0, y is the distance covered: 7.25 + 1.5.
  EXPECT_NEAR(s.y[98], 8.75, 1e-9);
}

TEST(RungeKuttaRefused, ProblemsOutOfRangeComputeNothing) {
  struct Case {
    const char* what;
    int order;
    OdeGrid grid;
    double first_value;
    int stored;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each row spoils one thing and keeps the rest valid, so a refusal points to that check alone.
  // 1e39 is an ordinary double but lies beyond the storable 1.7E38.
  const Case cases[] = {
      {"no interval", 2, Grid(0, 1, 1, 0), 0, 1},
      {"more intervals than the table", 2, Grid(0, 1, 1, 99), 0, 1},
      {"zero fineness", 2, Grid(0, 1, 0, 10), 0, 1},
      {"negative fineness", 2, Grid(0, 1, -3, 10), 0, 1},
      {"X1 = X0", 2, Grid(1, 1, 1, 10), 0, 1},
      {"X1 < X0", 2, Grid(1, 0, 1, 10), 0, 1},
      {"infinite X1", 2, Grid(0, inf, 1, 10), 0, 1},
      {"X0 not a number", 2, Grid(nan, 1, 1, 10), 0, 1},
      {"order 0", 0, Grid(0, 1, 1, 10), 0, 1},
      {"order 8", 8, Grid(0, 1, 1, 10), 0, 1},
      {"stored component 0", 2, Grid(0, 1, 1, 10), 0, 0},
      {"stored component above the order", 2, Grid(0, 1, 1, 10), 0, 3},
      {"start value not a number", 2, Grid(0, 1, 1, 10), nan, 1},
      {"start value too large to store", 2, Grid(0, 1, 1, 10), 1e39, 1},
  };
  for (const Case& c : cases) {
    int evaluations = 0;
    const NthOrderSlope f = [&evaluations](double, const double*, int16_t& status) {
      ++evaluations;
      status = 0;
      return 0.0;
    };
    // One slot more than the highest order gives the order 8 row a full set of start values; those
    // after the first are 0.
    double initial[kMaxOdeOrder + 1] = {c.first_value};
    const OdeSolution s = IntegrateNthOrder(c.order, f, c.grid, initial, c.stored, {});
    EXPECT_EQ(s.status, kOdeBadProblem) << c.what;
    EXPECT_EQ(s.count, 0) << c.what;
    // Refusal must come before the slope is first called, not after a trial step.
    EXPECT_EQ(evaluations, 0) << c.what;
  }
}

}  // namespace
}  // namespace korvelan
