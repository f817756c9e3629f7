// The smoothing curve as numbers: through every point, continuous at the
// knots, a parabola where the points lie on one, nothing outside the knots,
// and the refusals that leave the last curve as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "plot/SmoothingCurve.h"

namespace korvelan {
namespace {

using Table = std::array<double, kMaxPoints + 1>;

struct Points {
  Table x{}, y{};
  int16_t n = 0;
};

Points MakePoints(const std::vector<std::pair<double, double>>& xy) {
  Points p;
  for (const auto& [x, y] : xy) {
    ++p.n;
    p.x[static_cast<size_t>(p.n)] = x;
    p.y[static_cast<size_t>(p.n)] = y;
  }
  return p;
}

// The value at t, expecting it to exist.
double At(const SmoothingCurve& c, int16_t n, double t) {
  int16_t error = -1;
  const double v = EvaluateSmoothing(c, n, t, error);
  EXPECT_EQ(error, 0) << "t=" << t;
  return v;
}

double Tolerance(double v) {
  return 1e-9 * std::max(1.0, std::fabs(v));
}

// Quadratic of interval k (1-based) evaluated by hand.
double Interval(const SmoothingCurve& c, size_t k, double t) {
  return c.SmoothQuadratic[k] * t * t + c.SmoothLinear[k] * t + c.SmoothConstant[k];
}

TEST(SmoothingCurveTest, PassesThroughEveryPointAndIsContinuousAtTheKnots) {
  const std::vector<std::vector<std::pair<double, double>>> tables = {
      {{0, 0}, {1, 1}, {2, 4}},
      {{0, 1}, {1, -2}, {3, 5}, {4, 4}},
      {{5, 2}, {-1, 3}, {2, -7}, {0.5, 0.25}, {9, 1}, {3, 3}},  // unsorted
      {{-100, 1e3}, {-10, -5}, {0.001, 2}, {7, 7}, {50, -300}, {51, 12}, {400, 0}},
  };
  for (const auto& xy : tables) {
    Points p = MakePoints(xy);
    SmoothingCurve c;
    ASSERT_EQ(SmoothPoints(p.x, p.y, p.n, c), smooth_status::kBuilt);
    for (const auto& [x, y] : xy) EXPECT_NEAR(At(c, p.n, x), y, Tolerance(y)) << "x=" << x;
    // Both intervals that meet at an inner knot give the knot's ordinate.
    for (size_t k = 2; k + 1 <= static_cast<size_t>(p.n); ++k) {
      const double knot = c.SmoothKnots[k];
      EXPECT_NEAR(Interval(c, k - 1, knot), Interval(c, k, knot), Tolerance(knot * knot))
          << "knot " << knot;
    }
  }
}

TEST(SmoothingCurveTest, KnotsAreTheSortedAbscissaeAndThePointsStayAsTheyWere) {
  Points p = MakePoints({{3, 30}, {-2, 20}, {7, 70}, {0, 0}});
  const Points before = p;
  SmoothingCurve c;
  ASSERT_EQ(SmoothPoints(p.x, p.y, p.n, c), smooth_status::kBuilt);
  EXPECT_EQ(c.SmoothKnots[1], -2);
  EXPECT_EQ(c.SmoothKnots[2], 0);
  EXPECT_EQ(c.SmoothKnots[3], 3);
  EXPECT_EQ(c.SmoothKnots[4], 7);
  EXPECT_EQ(p.x, before.x);
  EXPECT_EQ(p.y, before.y);
}

TEST(SmoothingCurveTest, PointsOnAParabolaGiveThatParabolaOnEveryInterval) {
  // y = 2x^2 - 3x + 1 at six abscissae, given in no order.
  auto f = [](double x) { return 2 * x * x - 3 * x + 1; };
  std::vector<std::pair<double, double>> xy;
  for (double x : {4.0, -1.0, 0.0, 2.5, 1.0, -3.0}) xy.push_back({x, f(x)});
  Points p = MakePoints(xy);
  SmoothingCurve c;
  ASSERT_EQ(SmoothPoints(p.x, p.y, p.n, c), smooth_status::kBuilt);
  for (size_t k = 1; k <= 5; ++k) {
    EXPECT_NEAR(c.SmoothQuadratic[k], 2, 1e-12) << k;
    EXPECT_NEAR(c.SmoothLinear[k], -3, 1e-12) << k;
    EXPECT_NEAR(c.SmoothConstant[k], 1, 1e-12) << k;
  }
  for (double t = -3; t <= 4; t += 0.125) EXPECT_NEAR(At(c, p.n, t), f(t), 1e-11) << t;
}

TEST(SmoothingCurveTest, ThreePointsUseTheirOneParabolaOnBothIntervals) {
  Points p = MakePoints({{0, 0}, {1, 1}, {2, 4}});
  SmoothingCurve c;
  ASSERT_EQ(SmoothPoints(p.x, p.y, p.n, c), smooth_status::kBuilt);
  for (size_t k = 1; k <= 2; ++k) {
    EXPECT_EQ(c.SmoothQuadratic[k], 1) << k;
    EXPECT_EQ(c.SmoothLinear[k], 0) << k;
    EXPECT_EQ(c.SmoothConstant[k], 0) << k;
  }
}

TEST(SmoothingCurveTest, FourPointsAverageTheTwoParabolasOnTheMiddleInterval) {
  // The parabola through points 1-3 is x^2; the one through points 2-4,
  // (1,1), (2,4), (3,3), is -2x^2 + 9x - 6.
  Points p = MakePoints({{0, 0}, {1, 1}, {2, 4}, {3, 3}});
  SmoothingCurve c;
  ASSERT_EQ(SmoothPoints(p.x, p.y, p.n, c), smooth_status::kBuilt);
  const double expected[4][3] = {{0, 0, 0}, {1, 0, 0}, {-0.5, 4.5, -3}, {-2, 9, -6}};
  for (size_t k = 1; k <= 3; ++k) {
    EXPECT_NEAR(c.SmoothQuadratic[k], expected[k][0], 1e-12) << k;
    EXPECT_NEAR(c.SmoothLinear[k], expected[k][1], 1e-12) << k;
    EXPECT_NEAR(c.SmoothConstant[k], expected[k][2], 1e-12) << k;
  }
  // Between the knots the mean lies between the two parabolas.
  EXPECT_NEAR(At(c, p.n, 1.5), (1.5 * 1.5 + (-2 * 2.25 + 13.5 - 6)) / 2, 1e-12);
}

TEST(SmoothingCurveTest, DecreasingOrderGivesTheSameCurveAsIncreasing) {
  Points up = MakePoints({{1, 3}, {2, -1}, {4, 2}, {5, 8}, {7, 0}});
  Points down = MakePoints({{7, 0}, {5, 8}, {4, 2}, {2, -1}, {1, 3}});
  SmoothingCurve a, b;
  ASSERT_EQ(SmoothPoints(up.x, up.y, up.n, a), smooth_status::kBuilt);
  ASSERT_EQ(SmoothPoints(down.x, down.y, down.n, b), smooth_status::kBuilt);
  for (size_t k = 1; k <= 5; ++k) EXPECT_EQ(a.SmoothKnots[k], b.SmoothKnots[k]);
  for (size_t k = 1; k <= 4; ++k) {
    EXPECT_EQ(a.SmoothQuadratic[k], b.SmoothQuadratic[k]) << k;
    EXPECT_EQ(a.SmoothLinear[k], b.SmoothLinear[k]) << k;
    EXPECT_EQ(a.SmoothConstant[k], b.SmoothConstant[k]) << k;
  }
}

TEST(SmoothingCurveTest, HasNoValueOutsideTheKnots) {
  Points p = MakePoints({{-1, 5}, {0, 0}, {2, 4}, {3, 1}});
  SmoothingCurve c;
  ASSERT_EQ(SmoothPoints(p.x, p.y, p.n, c), smooth_status::kBuilt);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double t : {-1.0000001, -50.0, 3.0000001, 1e30, nan, inf, -inf}) {
    int16_t error = 0;
    EvaluateSmoothing(c, p.n, t, error);
    EXPECT_EQ(error, kSmoothingOutsideKnots) << t;
  }
  // The ends themselves belong to the curve.
  EXPECT_NEAR(At(c, p.n, -1), 5, 1e-12);
  EXPECT_NEAR(At(c, p.n, 3), 1, 1e-12);
}

TEST(SmoothingCurveTest, AKnotSharedByTwoIntervalsTakesTheLeftOne) {
  Points p = MakePoints({{0, 0}, {1, 1}, {2, 4}, {3, 3}});
  SmoothingCurve c;
  ASSERT_EQ(SmoothPoints(p.x, p.y, p.n, c), smooth_status::kBuilt);
  // Interval 1 alone is changed: only a value taken from it moves.
  c.SmoothConstant[1] += 100;
  EXPECT_NEAR(At(c, p.n, 1), 101, 1e-12);
  EXPECT_NEAR(At(c, p.n, 2), 4, 1e-12);
}

TEST(SmoothingCurveTest, RefusalsLeaveTheLastCurveAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> xy;
    int16_t status;
  };
  const Case cases[] = {
      {"no point", {}, smooth_status::kTooFewPoints},
      {"one point", {{1, 1}}, smooth_status::kTooFewPoints},
      {"two points", {{1, 1}, {2, 3}}, smooth_status::kTooFewPoints},
      {"neighbours equal", {{1, 1}, {1, 2}, {3, 0}}, smooth_status::kEqualAbscissae},
      {"same point twice", {{0, 0}, {5, 1}, {2, 2}, {5, 1}}, smooth_status::kEqualAbscissae},
      {"first and last", {{7, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 9}}, smooth_status::kEqualAbscissae},
      {"zero and minus zero", {{0.0, 1}, {1, 2}, {-0.0, 3}}, smooth_status::kEqualAbscissae},
  };
  Points good = MakePoints({{0, 0}, {1, 1}, {2, 4}});
  SmoothingCurve c;
  ASSERT_EQ(SmoothPoints(good.x, good.y, good.n, c), smooth_status::kBuilt);
  const SmoothingCurve before = c;
  for (const Case& k : cases) {
    Points p = MakePoints(k.xy);
    EXPECT_EQ(SmoothPoints(p.x, p.y, p.n, c), k.status) << k.what;
    EXPECT_EQ(c.SmoothKnots, before.SmoothKnots) << k.what;
    EXPECT_EQ(c.SmoothQuadratic, before.SmoothQuadratic) << k.what;
    EXPECT_EQ(c.SmoothLinear, before.SmoothLinear) << k.what;
    EXPECT_EQ(c.SmoothConstant, before.SmoothConstant) << k.what;
  }
}

TEST(SmoothingCurveTest, CloseAbscissaeFarFromZeroStillGoThroughThePoints) {
  // Spacing of a hundred-thousandth of the abscissae: determinants of the
  // absolute abscissae would cancel to noise here.
  for (double base : {1000.0, -1e5, 3e7}) {
    const double h = base * 1e-5;
    std::vector<std::pair<double, double>> xy = {
        {base, 1}, {base + h, 3}, {base + 2 * h, 2}, {base + 3 * h, -1}};
    Points p = MakePoints(xy);
    SmoothingCurve c;
    ASSERT_EQ(SmoothPoints(p.x, p.y, p.n, c), smooth_status::kBuilt) << base;
    for (const auto& [x, y] : xy) EXPECT_NEAR(At(c, p.n, x), y, 1e-3) << base << " x=" << x;
  }
}

TEST(SmoothingCurveTest, AbscissaeTooCloseForTheArithmeticAreRefusedWithoutNaN) {
  // Distinct reals whose spacing cubed underflows: the parabola's
  // determinant is 0, which would give infinities and NaN.
  Points p = MakePoints({{0, 1}, {1e-110, 2}, {2e-110, 3}});
  SmoothingCurve c;
  EXPECT_EQ(SmoothPoints(p.x, p.y, p.n, c), smooth_status::kPointsTooClose);
  for (double v : c.SmoothQuadratic) EXPECT_TRUE(std::isfinite(v));
  // Coefficients too large for the arithmetic are refused the same way.
  p = MakePoints({{0, 1e300}, {1e-100, -1e300}, {2e-100, 1e300}});
  EXPECT_EQ(SmoothPoints(p.x, p.y, p.n, c), smooth_status::kPointsTooClose);
}

TEST(SmoothingCurveTest, CountsBeyondTheTableStayInsideIt) {
  Points p;
  for (int i = 1; i <= kMaxPoints; ++i) {
    p.x[static_cast<size_t>(i)] = i;
    p.y[static_cast<size_t>(i)] = std::sin(i);
  }
  SmoothingCurve c;
  ASSERT_EQ(SmoothPoints(p.x, p.y, 30000, c), smooth_status::kBuilt);
  EXPECT_EQ(c.SmoothKnots[kMaxPoints], kMaxPoints);
  EXPECT_NEAR(At(c, 30000, kMaxPoints), std::sin(kMaxPoints), 1e-9);
  int16_t error = 0;
  EvaluateSmoothing(c, 30000, kMaxPoints + 1, error);
  EXPECT_EQ(error, kSmoothingOutsideKnots);
  // No count, or a negative one, has no curve at all.
  for (int16_t n : {int16_t{0}, int16_t{1}, int16_t{-5}}) {
    EvaluateSmoothing(c, n, 1, error);
    EXPECT_EQ(error, kSmoothingOutsideKnots) << n;
  }
}

}  // namespace
}  // namespace korvelan
