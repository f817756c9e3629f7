/*
 * Checks the number rules of formulas: limits, operators, functions and the error numbers they
 * report. Many cases are rows of formula text, which a loop compiles and then evaluates, in that
 * order, because evaluation takes only an X and works on the formula compiled last. Other checks
 * call the operation functions directly to see how they treat their error argument. Values are
 * compared exactly unless a row gives a relative tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formula/FormulaNames.h"
#include "formula/MathOperations.h"
#include "formula_test_util.h"
#include "platform/Real6.h"

namespace korvelan {
namespace {

using formula_test::CompileAny;
using formula_test::EvaluateAt;

// The limits that pass through RoundToReal6 are compared exactly, so a plain double that rounding
// changes would fail. The two derived from kReal6Max may differ in the last places, since a
// logarithm or root need not round like a stored constant.
TEST(MathOperations, LimitsAreTheSixByteRealsOfTheProgramsConstants) {
  EXPECT_EQ(kHugeMagnitude, RoundToReal6(1e36));
  EXPECT_EQ(kTinyMagnitude, RoundToReal6(1e-36));
  EXPECT_EQ(kGuardHigh, RoundToReal6(1e18));
  EXPECT_EQ(kGuardLow, RoundToReal6(1e-18));
  EXPECT_EQ(kProgramPi, RoundToReal6(4 * std::atan(1.0)));
  EXPECT_DOUBLE_EQ(kLargestExpArgument, std::log(kReal6Max));
  EXPECT_DOUBLE_EQ(kLargestSquareRoot, std::sqrt(kReal6Max));
}

struct OperatorCase {
  const char* text;
  double expected;
  int16_t error;
  double tolerance = 0;  // relative; 0 asks for the exact value
};

// Evaluates at X = 0 because these texts hold no X. A compile failure ends only this helper, so
// the remaining rows are skipped while the calling test goes on.
void ExpectConstantFormulas(std::initializer_list<OperatorCase> cases) {
  for (const OperatorCase& c : cases) {
    ASSERT_EQ(CompileAny(c.text), 0) << c.text;
    const auto e = EvaluateAt(0);
    EXPECT_EQ(e.error, c.error) << c.text;
    if (c.error != 0 || e.error != 0) continue;
    if (c.tolerance == 0) {
      EXPECT_EQ(e.value, c.expected) << c.text;
    } else {
      EXPECT_NEAR(e.value, c.expected, std::fabs(c.expected) * c.tolerance) << c.text;
    }
  }
}

// Too large a result is error 21, too small a one becomes 0 without an error, and a zero divisor
// is error 4 even for 0/0. For the guard, 1E19*9E16 has logarithm 19 + 16.95 = 35.95 and passes,
// while 1E19*2E17 has 19 + 17.30 = 36.30 and fails. At the low end 1E-19*2E-17 has -35.70 and is
// kept, but 1E-19*1E-18 has -37 and gives 0.
TEST(MathOperations, ProductAndQuotientKeepWithinTheRange) {
  ExpectConstantFormulas({
      {"1E20*1E20", 0, 21},
      {"1E20*1E-20", 1, 0, 1e-11},
      {"1E-20*1E-20", 0, 0},
      {"1E-20*1E-20*1E30", 0, 0},  // 0 at once, not 1E-40 carried on
      {"1E-30/1E10*1E30", 0, 0},
      {"1E-10*1E-10*1E30", 1e10, 0, 1e-11},
      {"1E30/1E-10", 0, 21},
      {"1E-30/1E10", 0, 0},
      {"0*1E30", 0, 0},
      {"1E30*0", 0, 0},
      {"5/0", 0, 4},
      {"0/0", 0, 4},
      {"1E30/0", 0, 4},
      {"6/3", 2, 0},
      {"-6*0.5", -3, 0},
      // Within 1E-18..1E18 no guard: the plain product, up to 1E36.
      {"1E18*1E18", 1e36, 0, 1e-11},
      {"1E-18*1E-18", 1e-36, 0, 1e-11},  // just above the end check's 1E-36
      // The guard compares the decimal logarithm of the result with 36.
      {"1E19*9E16", 9e35, 0, 1e-11},
      {"1E19*2E17", 0, 21},
      {"-1E19*5E16", -5e35, 0, 1e-11},
      {"1E-19*1E-18", 0, 0},
      {"1E-19*2E-17", 2e-36, 0, 1e-11},
  });
}

// A zero base fails with a zero exponent but gives 0 with the others, even a negative one. A
// negative base needs a whole exponent, whose parity sets the sign. Size depends on the exponent
// times the logarithm of the base: 10**34 needs exp(78.3) and works, 10**81 needs exp(186.5) and
// is error 5.
TEST(MathOperations, PowerGoesThroughTheExponential) {
  ExpectConstantFormulas({
      {"0**0", 0, 5},
      {"0**2", 0, 0},
      {"0**(-2)", 0, 0},
      {"0**0.5", 0, 0},
      {"5**0", 1, 0},
      {"(-5)**0", 1, 0},
      {"(-8)**(1/3)", 0, 5},
      {"(-2)**3", -8, 0, 1e-12},
      {"(-2)**2", 4, 0, 1e-12},
      {"(-2)**(-1)", -0.5, 0, 1e-12},
      {"(-2)**(-2)", 0.25, 0, 1e-12},
      {"2**0.5", std::sqrt(2.0), 0, 1e-12},
      {"10**81", 0, 5},
      {"10**(-81)", 0, 0},
      {"(-10)**81", 0, 5},
      {"(-10)**(-81)", 0, 0},
      {"10**34", 1e34, 0, 1e-12},
      {"2**3", 8, 0, 1e-12},
      {"(-3)**1E30", 0, 5},  // a whole exponent beyond every integer type
  });
  // 2**3 is 8 only within rounding: the exponential of 3 ln 2.
  int16_t error = 0;
  EXPECT_EQ(PowerValues(2, 3, error), std::exp(3 * std::log(2.0)));
  EXPECT_EQ(error, 0);
}

struct FunctionCase {
  const char* text;
  double x;
  double expected;
  int16_t error;
  double tolerance = 0;  // relative; 0 asks for the exact value
};

// Rows on both sides of an edge fix where a domain ends: EXP takes 80 but not 80.5. ANINT's rows
// agree with adding 0.5 and cutting toward 0: -2.7 becomes -2.2, then -2. FACT cuts 5.9 to 5,
// refuses -0.5 although cutting it would give 0, and reports 21 for 33 because 33! is about
// 8.7e36, above 1e36.
TEST(MathOperations, FunctionsWithTheirDomains) {
  const double pi = kProgramPi;
  const FunctionCase cases[] = {
      {"SIN(X)", 0.5, std::sin(0.5), 0},
      {"COS(X)", 0.5, std::cos(0.5), 0},
      {"TAN(X)", 0, 0, 0},
      {"TAN(X)", 1, std::tan(1.0), 0, 1e-14},
      {"SINH(X)", 1, std::sinh(1.0), 0, 1e-14},
      {"SINH(X)", 0, 0, 0},
      {"COSH(X)", 1, std::cosh(1.0), 0, 1e-14},
      {"TANH(X)", 1, std::tanh(1.0), 0, 1e-14},
      {"TANH(X)", -20, -1, 0, 1e-14},
      {"ASIN(X)", 1, pi / 2, 0},
      {"ASIN(X)", -1, -pi / 2, 0},
      {"ASIN(X)", 0.5, std::asin(0.5), 0, 1e-14},
      {"ASIN(X)", 1.0001, 0, 7},
      {"ASIN(X)", -1.0001, 0, 7},
      {"ACOS(X)", -1, pi, 0},
      {"ACOS(X)", 0, pi / 2, 0},
      {"ACOS(X)", 1, 0, 0},
      {"ACOS(X)", 0.5, pi / 2 - std::atan(0.5 / std::sqrt(0.75)), 0},
      {"ACOS(X)", 1.5, 0, 8},
      {"ATAN(X)", 1, std::atan(1.0), 0},
      {"ASINH(X)", 1, std::asinh(1.0), 0, 1e-14},
      {"ASINH(X)", -3, std::asinh(-3.0), 0, 1e-12},
      {"ACOSH(X)", 1, 0, 0},
      {"ACOSH(X)", 2, std::acosh(2.0), 0, 1e-14},
      {"ACOSH(X)", 0.5, 0, 9},
      {"ACOSH(X)", -2, 0, 9},
      {"ATANH(X)", 0.5, std::log(3.0), 0, 1e-14},  // twice the inverse tanh
      {"ATANH(X)", 1, 0, 10},
      {"ATANH(X)", -1, 0, 10},
      {"EXP(X)", 80, std::exp(80.0), 0},
      {"EXP(X)", 80.5, 0, 11},
      {"EXP(X)", -81, 0, 0},
      {"EXP(X)", -80, std::exp(-80.0), 0},
      {"LN(X)", 0, 0, 12},
      {"LN(X)", -1, 0, 12},
      {"LN(X)", 2, std::log(2.0), 0},
      {"LOG(X)", -1, 0, 12},
      {"LOG(X)", 0, 0, 12},
      {"LOG(X)", 1000, 3, 0, 1e-14},
      {"SQRT(X)", -1e-30, 0, 13},
      {"SQRT(X)", 0, 0, 0},
      {"SQRT(X)", 2, std::sqrt(2.0), 0},
      {"COTAN(X)", 0, 0, 14},
      {"COTAN(X)", 1, 1 / std::tan(1.0), 0, 1e-14},
      {"COTANH(X)", 0, 0, 15},
      {"COTANH(X)", 1, 1.3130352854993312, 0, 1e-14},
      {"INT(X)", 3.9, 3, 0},
      {"INT(X)", -3.9, -3, 0},
      {"INT(X)", -2.7, -2, 0},
      {"AINT(X)", -3.9, -3, 0},
      {"ABS(X)", -2.5, 2.5, 0},
      {"ANINT(X)", 2.5, 3, 0},
      {"ANINT(X)", 2.4, 2, 0},
      {"ANINT(X)", -2.7, -2, 0},
      {"ANINT(X)", -2.2, -1, 0},
      {"SIGN(X)", -0.001, -1, 0},
      {"SIGN(X)", 0, 0, 0},
      {"SIGN(X)", 7, 1, 0},
      {"FACT(X)", 0, 1, 0},
      {"FACT(X)", 5.9, 120, 0},
      {"FACT(X)", 32, 2.631308369336935e35, 0, 1e-14},
      {"FACT(X)", 33, 0, 21},
      {"FACT(X)", 33.5, 0, 16},
      {"FACT(X)", -1, 0, 16},
      {"FACT(X)", -0.5, 0, 16},
      {"NEG(X)", 0, 0, 0},
      {"NEG(X)", -1e-30, 1, 0},
      {"POS(X)", 0, 1, 0},
      {"POS(X)", -1e-30, 0, 0},
  };
  for (const FunctionCase& c : cases) {
    ASSERT_EQ(CompileAny(c.text), 0) << c.text;
    const auto e = EvaluateAt(c.x);
    EXPECT_EQ(e.error, c.error) << c.text << " at " << c.x;
    if (c.error != 0 || e.error != 0) continue;
    if (c.tolerance == 0) {
      EXPECT_EQ(e.value, c.expected) << c.text << " at " << c.x;
    } else {
      EXPECT_NEAR(e.value, c.expected, std::fabs(c.expected) * c.tolerance)
          << c.text << " at " << c.x;
    }
  }
}

// The result may be small while a step on the way is too large. TANH(89) is nearly 1, but exp(89)
// is about 4.5e38 and fails, whereas exp(88), about 1.7e38, still fits. ASINH squares its
// argument: 1.3e19 gives 1.69e38 and passes, 1.4e19 gives 1.96e38 and does not.
TEST(MathOperations, IntermediatesBeyondTheRangeEndInError21) {
  const FunctionCase cases[] = {
      {"SINH(X)", 89, 0, 21},
      {"SINH(X)", -1000, 0, 21},
      {"COSH(X)", 89, 0, 21},
      {"COSH(X)", -89, 0, 21},
      {"TANH(X)", 89, 0, 21},
      {"TANH(X)", -89, 0, 21},
      {"COTANH(X)", 89, 0, 21},
      {"COTANH(X)", -1e30, 0, 21},
      {"TANH(X)", 88, 1, 0, 1e-14},
      {"SINH(X)", 80, std::sinh(80.0), 0, 1e-14},
      {"ASINH(X)", 1.4e19, 0, 21},
      {"ASINH(X)", -1.4e19, 0, 21},
      {"ASINH(X)", 1.3e19, std::log(2.6e19), 0, 1e-14},
      {"ASINH(X)", -1e10, 0, 21},  // t + sqrt(t*t + 1) computes to 0
      {"ACOSH(X)", 1.4e19, 0, 21},
      {"ACOSH(X)", 1e19, std::log(2e19), 0, 1e-14},
      // Near 0 the two exponentials of COTANH are equal.
      {"COTANH(X)", 1e-300, 0, 15},
  };
  for (const FunctionCase& c : cases) {
    ASSERT_EQ(CompileAny(c.text), 0) << c.text;
    const auto e = EvaluateAt(c.x);
    EXPECT_EQ(e.error, c.error) << c.text << " at " << c.x;
    if (c.error == 0 && e.error == 0) {
      EXPECT_NEAR(e.value, c.expected, std::fabs(c.expected) * c.tolerance)
          << c.text << " at " << c.x;
    }
  }
}

TEST(MathOperations, AFailingFunctionKeepsItsArgument) {
  for (int i = 0; i < kFunctionCount; ++i) {
    for (double t : {-1e300, -7.0, -1.0, 0.0, 1.0, 1e300}) {
      int16_t error = 0;
      const double r = kMathFunctions[i](t, error);
      if (error != 0) {
        EXPECT_EQ(r, t) << FunctionNames[i] << " at " << t;
      }
    }
  }
  int16_t error = 0;
  // The loop above would also pass if no function ever failed; this call shows that a known
  // failure does return its argument.
  EXPECT_EQ(kMathFunctions[13](-5, error), -5);  // LN
  EXPECT_EQ(error, 12);
}

TEST(MathOperations, SuccessfulOperationsLeaveTheErrorAlone) {
  // 42 stands for an error set earlier, so an operation that wrote 0 on success would be caught.
  // Callers have to clear the error themselves before the first operation.
  int16_t error = 42;
  AddValues(1, 2, error);
  MultiplyValues(1e30, 1e-30, error);
  DivideValues(1, 2, error);
  PowerValues(2, 0.5, error);
  for (int i = 0; i < kFunctionCount; ++i)
    if (FunctionNames[i] != "ACOSH") kMathFunctions[i](0.5, error);
  kMathFunctions[10](1.5, error);  // ACOSH
  EXPECT_EQ(error, 42);
}

}  // namespace
}  // namespace korvelan
