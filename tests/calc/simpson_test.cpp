// The Simpson rule on its fixed grid: exact on cubics, the error term of a
// quartic that tells the grid has 100 sub-intervals, the 102 evaluations,
// and where a failure stops the sum.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "calc/Derivative.h"
#include "calc/Simpson.h"
#include "formula/MathOperations.h"

namespace korvelan {
namespace {

RealFunction Plain(double (*g)(double)) {
  return [g](double x, int16_t& status) {
    status = 0;
    return g(x);
  };
}

TEST(SimpsonIntegralTest, Cases) {
  struct Case {
    const char* what;
    RealFunction f;
    double a, b, integral, tolerance;
  };
  const Case cases[] = {
      {"x^2 from 0 to 3", Plain([](double x) { return x * x; }), 0, 3, 9, 1e-12},
      {"cubic from -1 to 2", Plain([](double x) { return x * x * x; }), -1, 2, 3.75, 1e-12},
      {"constant over a wide interval", Plain([](double) { return 2.5; }), -1e6, 1e6, 5e6, 1e-6},
      // The composite error (b - a) h^4 f''''/180 with h = 0.01.
      {"x^4 from 0 to 1", Plain([](double x) { return x * x * x * x; }), 0, 1,
       0.2 + 1e-8 * 24 / 180, 1e-14},
      {"sine over a half period", Plain([](double x) { return std::sin(x); }), 0, M_PI, 2, 2e-8},
  };
  for (const Case& c : cases) {
    int16_t status = -1;
    const double integral = SimpsonIntegral(c.f, c.a, c.b, status);
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_NEAR(integral, c.integral, c.tolerance) << c.what;
  }
}

TEST(SimpsonIntegralTest, APoleThatNoGridPointHitsGivesNoWarning) {
  int16_t status = -1;
  const double integral =
      SimpsonIntegral(Plain([](double x) { return 1 / (x - 1.0 / 3); }), 0, 1, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::isfinite(integral));
}

TEST(SimpsonIntegralTest, EvaluatesAtTheGridAndAtBOnce) {
  std::vector<double> xs;
  auto f = [&xs](double x, int16_t& status) {
    status = 0;
    xs.push_back(x);
    return 1.0;
  };
  int16_t status = 0;
  EXPECT_NEAR(SimpsonIntegral(f, 1, 2, status), 1, 1e-12);
  ASSERT_EQ(xs.size(), static_cast<size_t>(kSimpsonEvaluations));
  EXPECT_EQ(xs.front(), 1);
  EXPECT_NEAR(xs[50], 1.5, 1e-12);
  EXPECT_NEAR(xs[100], 2, 1e-12);  // the last grid point, reached by adding h
  EXPECT_EQ(xs.back(), 2);         // then b itself
}

TEST(SimpsonIntegralTest, AFailureEndsTheSumAfterItsDoubleInterval) {
  // LN from 0 to 1 fails at the very first evaluation, f(a).
  size_t log_calls = 0;
  auto log = [&log_calls](double x, int16_t& status) {
    ++log_calls;
    status = x <= 0 ? runtime_error::kLogarithm : 0;
    return status == 0 ? std::log(x) : x;
  };
  int16_t log_status = 0;
  SimpsonIntegral(log, 0, 1, log_status);
  EXPECT_EQ(log_status, runtime_error::kLogarithm);
  EXPECT_EQ(log_calls, 1u);

  // Failing from 0.505 on over [0, 1]: the odd point k = 51 of the 26th
  // double interval fails first, the even one k = 52 fails otherwise; the
  // first number is kept and nothing is evaluated after that double step.
  size_t calls = 0;
  auto g = [&calls](double x, int16_t& status) {
    ++calls;
    status = x < 0.505 ? 0 : x < 0.515 ? runtime_error::kLogarithm : runtime_error::kSquareRoot;
    return x;
  };
  int16_t status = 0;
  SimpsonIntegral(g, 0, 1, status);
  EXPECT_EQ(status, runtime_error::kLogarithm);
  EXPECT_EQ(calls, 1u + 2 * 26);
}

TEST(SimpsonIntegralTest, AResultBeyondTheRangeIsAnOverflow) {
  int16_t status = 0;
  SimpsonIntegral(Plain([](double) { return 1e36; }), 0, 1e4, status);
  EXPECT_EQ(status, runtime_error::kOverflow);
  SimpsonIntegral(Plain([](double) { return std::nan(""); }), 0, 1, status);
  EXPECT_EQ(status, runtime_error::kOverflow);
}

TEST(CentralDerivativeTest, Cases) {
  struct Case {
    const char* what;
    RealFunction f;
    double x;
    int16_t status;
    double derivative, tolerance;
  };
  auto log = [](double x, int16_t& status) {
    status = x <= 0 ? runtime_error::kLogarithm : 0;
    return status == 0 ? std::log(x) : x;
  };
  const Case cases[] = {
      {"x^2 at 3", Plain([](double x) { return x * x; }), 3, 0, 6, 1e-9},
      // The step does not scale with x: the central difference of x^3 is
      // 3 x^2 + h^2, at 1000 as well (a step of x / 1000 would add 1).
      {"x^3 at 1000", Plain([](double x) { return x * x * x; }), 1e3, 0, 3e6, 1e-3},
      {"LN at 2", log, 2, 0, 0.5, 1e-7},
      // x - 0.001 is negative although LN(0.0005) itself is defined.
      {"LN at 0.0005", log, 0.0005, runtime_error::kLogarithm, 0, 0},
      {"a jump of 2e36 over 0.002", Plain([](double x) { return x < 0 ? -1e36 : 1e36; }), 0,
       runtime_error::kOverflow, 0, 0},
  };
  for (const Case& c : cases) {
    int16_t status = -1;
    const double d = CentralDerivative(c.f, c.x, status);
    EXPECT_EQ(status, c.status) << c.what;
    if (c.status == 0) {
      EXPECT_NEAR(d, c.derivative, c.tolerance) << c.what;
    }
  }
}

}  // namespace
}  // namespace korvelan
