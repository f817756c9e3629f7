// The wide form's three evaluations agree to the bit: the value of one
// point (EvaluateWide), its gradient on dual numbers (EvaluateWideGradient)
// and the column of points (EvaluateWideColumn), errors and the point of
// the first failure included.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "formula/ColumnEvaluation.h"
#include "formula/FormulaGradient.h"
#include "formula/WideFormula.h"

namespace korvelan {
namespace {

bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Every kind of step, every function, the rules' edges: failing points
// among the others.
const char* const kFormulas[] = {
    "A*EXP(-B*X)+C",
    "amp*sin(w*x+phase)",
    "(a+b*x+c*x^2)/(1+d*x+e*x^2)",
    "k*x**n",
    "x**2+x**3-x**(-1)+X**2",
    "2**x*a",
    "p1*ln(x)+p2*log(x)+p3*sqrt(x)",
    "t*tan(x)+u*cotan(x)",
    "s*sinh(x)+c*cosh(x)+th*tanh(x)+ct*cotanh(x)",
    "a*asin(x/4)+b*acos(x/4)+c*atan(x)",
    "a*asinh(x)+b*acosh(x+4)+c*atanh(x/4)",
    "a*int(x)+b*aint(x)+c*anint(x)+d*sign(x)+e*abs(x)+f*neg(x)+g*pos(x)",
    "a*fact(x+3)",
    "a*exp(x*300)",
    "a/(x-b)",
    "a-b/x",
    "2-a*x",
    "3/(a*x)",
    "a*x*1e300",
    "x*1e-300*a",
    "-x^2+a",
    "pi*a*x",
    "a+b",
    "0**(x-a)",
    "(x-a)**0.5*b",
    "abs(x-a)*b",
    "X+SIN",
    "2 x",
    "c0+c1*x+c2*x^2+c3*x^3+c4*x^4+c5*x^5+c6*x^6+c7*x^7+c8*x^8+c9*x^9+c10*exp(-c11*x)",
    // The functions over whole chunks: SIN and COS with their slopes from
    // one computation, arguments beyond SLEEF's ASINH range among others,
    // the ends of SINH's and COSH's range, powers with a moving exponent.
    "A*EXP(-B*X)+C*SIN(D*X)+E",
    "amp*exp(-k*x)*cos(w*x)+c*sin(x)*cos(x)",
    "a*asinh(x*1e200)+b*acosh(abs(x)*1e200+1)",
    "a*sinh(x*b*240)+c*cosh(x*230)",
    "a*abs(x)**b+c*2.5**(x*b)",
    "a*tanh(b*x)+c*cotanh(x+d)+e*atan(x*b)",
    // Whole exponents multiplied out over the chunk: negative bases of odd
    // and even powers, negative exponents, results beyond the range or
    // whose reciprocal is 0, and more wanted columns than the few kept on
    // the stack.
    "a*b*x*((1+b*x)**(-1))",
    "a*(x-b)**(-3)+c*(x*b)**7+(x-b)**(-2)",
    "a*x**64+b*(x+c)**(-64)+x**(-63)",
    "a*(x+b)**anint(x)+(x-a)**(2-4)",
    "c0+c1*x**1+c2*x**2+c3*x**3+c4*x**4+c5*x**5+c6*x**6+c7*x**7+c8*x**8+c9*x**9+c10*x**10+c11*x**"
    "11+c12*x**12+c13*x**13+c14*x**14+c15*x**15+c16*x**16+c17*x**17",
};

// A sweep over both signs with the edges of the rules among it.
std::vector<double> Points() {
  std::vector<double> xs;
  for (int i = 0; i < 83; ++i) xs.push_back(-3 + 0.0731 * i);
  for (double x : {0.0, 1.0, -1.0, 2.0, 1e-300, 1e300, 709.8, 1e-40, -4.0, 4.0, 0.5})
    xs.push_back(x);
  for (int i = 0; i < 41; ++i) xs.push_back(0.37 * i - 7);
  xs.push_back(std::numeric_limits<double>::infinity());
  xs.push_back(1.25);
  return xs;
}

// The wanted sets of a formula of n coefficients.
std::vector<std::vector<size_t>> WantedSets(size_t n) {
  std::vector<std::vector<size_t>> sets = {{}};
  if (n == 0) return sets;
  std::vector<size_t> all;
  for (size_t k = 0; k < n; ++k) all.push_back(k);
  sets.push_back(all);
  sets.push_back({0});
  sets.push_back({n - 1, 0});
  sets.push_back({0, 0});
  sets.push_back({0, n + 3});  // beyond the formula: a zero column
  return sets;
}

// One point as the scalar evaluations give it.
struct PointResult {
  int16_t error = 0;
  double value = 0;
  std::vector<double> partials;
};

PointResult AtPoint(const WideFormula& formula, double x, std::span<const double> p,
                    const std::vector<size_t>& wanted) {
  PointResult r;
  r.partials.assign(wanted.size(), 0);
  r.error = EvaluateWideGradient(formula, x, p, wanted, r.value, r.partials);
  return r;
}

TEST(WideAgreement, ValueGradientAndColumnAgreeToTheBit) {
  const std::vector<double> xs = Points();
  for (const char* text : kFormulas) {
    WideFormula formula;
    ASSERT_EQ(CompileWideFormula(text, formula).number, 0) << text;
    std::vector<double> p;
    for (size_t k = 0; k < formula.CoefficientCount(); ++k)
      p.push_back(0.75 + 0.5 * static_cast<double>(k % 3) - 0.125 * static_cast<double>(k));
    for (const std::vector<size_t>& wanted : WantedSets(formula.CoefficientCount())) {
      // The column from every point after a failure on, so that each point
      // is checked.
      size_t start = 0;
      while (start < xs.size()) {
        const std::span<const double> rest(xs.data() + start, xs.size() - start);
        std::vector<double> values(rest.size(), -7);
        std::vector<double> jacobian(wanted.size() * rest.size(), -7);
        size_t first_error = 0;
        int16_t error = -1;
        EvaluateWideColumn(formula, rest, p, {wanted, jacobian, rest.size()}, values, first_error,
                           error);
        ASSERT_LE(first_error, rest.size()) << text;
        for (size_t i = 0; i <= first_error && i < rest.size(); ++i) {
          const PointResult point = AtPoint(formula, rest[i], p, wanted);
          double value = 0;
          const int16_t value_error = EvaluateWide(formula, rest[i], p, value);
          const std::string where = std::string(text) + " at " + std::to_string(rest[i]) +
                                    " wanting " + std::to_string(wanted.size());
          if (point.error == kDerivativeUndefined) {
            EXPECT_EQ(value_error, 0) << where;
          } else {
            EXPECT_EQ(value_error, point.error) << where;
          }
          if (value_error == 0) {
            EXPECT_TRUE(SameBits(value, point.value)) << where;
          }
          if (i == first_error) {
            EXPECT_NE(point.error, 0) << where;
            EXPECT_EQ(error, point.error) << where;
            continue;
          }
          ASSERT_EQ(point.error, 0) << where;
          EXPECT_TRUE(SameBits(values[i], point.value)) << where;
          for (size_t c = 0; c < wanted.size(); ++c)
            EXPECT_TRUE(SameBits(jacobian[c * rest.size() + i], point.partials[c]))
                << where << " column " << c;
        }
        if (first_error == rest.size()) {
          EXPECT_EQ(error, 0) << text;
        }
        start += first_error + 1;
      }
    }
  }
}

TEST(WideAgreement, TooFewCoefficientsOrTooShortOutputsAreRefused) {
  WideFormula formula;
  ASSERT_EQ(CompileWideFormula("a*x+b", formula).number, 0);
  const std::vector<double> p = {1};
  const std::vector<double> xs = {1, 2};
  std::vector<double> values(2);
  size_t first_error = 9;
  int16_t error = 0;
  EvaluateWideColumn(formula, xs, p, {}, values, first_error, error);
  EXPECT_EQ(first_error, 0u);
  EXPECT_EQ(error, 3);
  double value = 0;
  EXPECT_EQ(EvaluateWide(formula, 1, p, value), 3);
  // Outputs shorter than the points ask are refused the same way.
  const std::vector<double> both = {1, 2};
  const std::vector<size_t> columns = {0, 1};
  std::vector<double> jacobian(3);
  for (const size_t values_size : {1u, 2u}) {
    std::vector<double> short_values(values_size);
    first_error = 9;
    EvaluateWideColumn(formula, xs, both, {columns, jacobian, xs.size()}, short_values, first_error,
                       error);
    EXPECT_EQ(first_error, 0u);
    EXPECT_EQ(error, 3);
  }
}

}  // namespace
}  // namespace korvelan
