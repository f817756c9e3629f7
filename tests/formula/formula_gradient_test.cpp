// The gradient evaluation: its value and error are the evaluator's, bit for
// bit; its partial derivatives agree with central differences of the
// evaluator; corners, jumps and infinite slopes say "derivative undefined".

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formula/Evaluator.h"
#include "formula/FormulaGradient.h"
#include "formula_test_util.h"

namespace korvelan {
namespace {

using formula_test::CompileAny;

// Partial p of the gradient: 0 is X, 1..6 are A..F.
double PartialOf(const FormulaGradient& g, int p) {
  return p == 0 ? g.x : g.coefficient[p];
}

// Central difference of EvaluateFormula along part p, with a step relative
// to the value it moves.
double CentralDifference(const std::string& text, double x, const double* block, int p) {
  double b[6];
  std::copy(block, block + 6, b);
  double& moved = p == 0 ? x : b[p - 1];
  const double at = moved;
  const double h = at == 0 ? 1e-6 : 1e-6 * std::fabs(at);
  int16_t error = 0;
  moved = at + h;
  const double plus = EvaluateFormula(TheCompiledFormula(), 0, x, b, error);
  EXPECT_EQ(error, 0) << text << " at +h along " << p;
  moved = at - h;
  const double minus = EvaluateFormula(TheCompiledFormula(), 0, x, b, error);
  EXPECT_EQ(error, 0) << text << " at -h along " << p;
  return (plus - minus) / (2 * h);
}

TEST(FormulaGradient, AgreesWithCentralDifferences) {
  struct Case {
    const char* text;
    std::vector<double> xs;
    std::array<double, 6> block;
  };
  const Case cases[] = {
      {"A*X+B", {-2, 0, 3}, {2, 1}},
      {"A*EXP(B*X)", {1, 4, 8}, {2, 0.3}},
      {"A*(1-EXP(-B*X))", {77.6, 760}, {238.9, 5.5e-4}},
      {"EXP(-A*X)/(B+C*X)", {0.5, 3, 6}, {0.1666, 5.16e-3, 1.215e-2}},
      {"A*(X**2+X*B)/(X**2+X*C+D)", {0.0625, 1, 4}, {0.1928, 0.1913, 0.1231, 0.1361}},
      {"A*SIN(B*X+C)+D*COS(E*X)+F", {-1, 0.3, 2}, {1.5, 2, 0.25, -0.7, 3, 1}},
      {"TAN(A*X)+COTAN(B*X)+ATAN(C*X)", {0.3, 0.9}, {1, 1.2, -2}},
      {"SINH(A*X)+COSH(B*X)+TANH(C*X)+COTANH(D*X)", {-0.8, 0.5, 2}, {1, 0.5, 3, 0.7}},
      {"ASIN(A*X)+ACOS(B*X)+ASINH(C*X)", {-0.6, 0.2, 0.7}, {1, 0.9, 5}},
      {"ACOSH(A+X*X)+ATANH(B*X)", {-0.5, 0.4}, {1.5, 1.1}},
      {"LN(A*X)+LOG(B*X)+SQRT(C*X)", {0.2, 3, 50}, {2, 7, 0.5}},
      {"A*ABS(X-B)+C*INT(X)+D*ANINT(X)+E*SIGN(X)+F*FACT(X)", {1.3, 2.7, 5.2}, {1, 2, 3, 4, 5, 6}},
      {"A*NEG(X)+B*POS(X)+C*AINT(X)*X", {-1.5, 2.5}, {1, 2, 3}},
      {"A**B+X**A+(-X)**3+X**(-2)+B**0.5", {0.7, 2}, {1.7, 2.5}},
      {"A**B", {1}, {3, 0}},                            // b = 0: d/dB is ln A
      {"X**2+X**3+X**2+(X+A)**(-1.5)", {0.5, 3}, {2}},  // remembered powers
      {"(A+B*X+C*X**2)/(1+D*X+E*X**2)", {-0.3, 2}, {1, -2, 0.5, 0.25, 0.125}},
      {"A*X*1E30/1E20+X/1E-19*1E-10", {2, -3}, {1.5}},  // the magnitude guard's plain branch
      {"-X**2-(-A)-B*B+PI*X", {1.5}, {2, 3}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(CompileAny(c.text), 0) << c.text;
    for (double x : c.xs) {
      int16_t error = -1;
      const FormulaGradient g =
          EvaluateFormulaGradient(TheCompiledFormula(), 0, x, c.block.data(), error);
      ASSERT_EQ(error, 0) << c.text << " at x = " << x;
      for (int p = 0; p <= 6; ++p) {
        const double expected = CentralDifference(c.text, x, c.block.data(), p);
        EXPECT_NEAR(PartialOf(g, p), expected, 1e-6 * std::max(1.0, std::fabs(expected)))
            << c.text << " at x = " << x << " along part " << p;
      }
    }
  }
}

// The value and the error come out exactly as the evaluator gives them, on
// formulas that reach every operation, guard and error number.
TEST(FormulaGradient, ValueAndErrorAreTheEvaluatorsBitForBit) {
  for (const std::string& text : formula_test::EdgeFormulas()) {
    CompileAny(text);
    for (const auto& block_array : formula_test::EdgeBlocks()) {
      const double* block = block_array.data();
      for (double x : formula_test::EdgeValues()) {
        int16_t expected_error = -1;
        const double expected = EvaluateFormula(TheCompiledFormula(), 0, x, block, expected_error);
        int16_t error = -1;
        const FormulaGradient g = EvaluateFormulaGradient(TheCompiledFormula(), 0, x, block, error);
        if (expected_error != 0) {
          ASSERT_EQ(error, expected_error) << text << " at x = " << x;
          continue;
        }
        ASSERT_TRUE(error == 0 || error == kDerivativeUndefined) << text << " at x = " << x;
        ASSERT_EQ(std::memcmp(&g.value, &expected, sizeof expected), 0)
            << text << " at x = " << x << ": " << g.value << " vs " << expected;
        for (int p = 0; p <= 6; ++p) ASSERT_TRUE(std::isfinite(PartialOf(g, p))) << text;
      }
    }
  }
  int16_t error = 0;
  EvaluateFormulaGradient(TheCompiledFormula(), 3, 1, formula_test::EdgeBlocks()[0].data(), error);
  EXPECT_EQ(error, 100);
  EXPECT_EQ(RuntimeErrorText(kDerivativeUndefined), "") << "outside the run-time table";
}

// A caller that wants some partials gets each of them as if it had asked for
// that one alone, bit for bit, the others 0, and "derivative undefined"
// exactly when one of its own has no value.
TEST(FormulaGradient, WantedPartialsAreEachComputedAsAlone) {
  const PartialMask masks[] = {0,
                               CoefficientPartial(2) | CoefficientPartial(4),
                               kPartialX | CoefficientPartial(3) | CoefficientPartial(6),
                               kAllPartials & ~kPartialX,
                               kAllPartials & ~CoefficientPartial(1),
                               kAllPartials};
  for (const std::string& text : formula_test::EdgeFormulas()) {
    CompileAny(text);
    for (const auto& block_array : formula_test::EdgeBlocks()) {
      const double* block = block_array.data();
      for (double x : formula_test::EdgeValues()) {
        int16_t value_error = -1;
        const double value = EvaluateFormula(TheCompiledFormula(), 0, x, block, value_error);
        if (value_error != 0) continue;
        FormulaGradient alone[7];
        int16_t alone_error[7];
        for (int p = 0; p < 7; ++p)
          alone[p] = EvaluateFormulaGradient(TheCompiledFormula(), 0, x, block,
                                             static_cast<PartialMask>(1u << p), alone_error[p]);
        for (PartialMask mask : masks) {
          int16_t error = -1;
          const FormulaGradient g =
              EvaluateFormulaGradient(TheCompiledFormula(), 0, x, block, mask, error);
          bool undefined = false;
          for (int p = 0; p < 7; ++p)
            if ((mask >> p & 1) != 0 && alone_error[p] == kDerivativeUndefined) undefined = true;
          ASSERT_EQ(error, undefined ? kDerivativeUndefined : 0)
              << text << " at x = " << x << " mask " << int{mask};
          ASSERT_EQ(std::memcmp(&g.value, &value, sizeof value), 0) << text << " at x = " << x;
          for (int p = 0; p < 7; ++p) {
            const double expected = (mask >> p & 1) != 0 && !undefined ? PartialOf(alone[p], p) : 0;
            const double got = PartialOf(g, p);
            ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                << text << " at x = " << x << " mask " << int{mask} << " part " << p << ": " << got
                << " vs " << expected;
          }
        }
      }
    }
  }
}

// Where an operation has no derivative the number says so, for the partials
// that move through it only; where its rule gives a constant the derivative
// is 0.
TEST(FormulaGradient, CornersJumpsAndConstantRules) {
  struct Case {
    const char* text;
    double x;
    std::array<double, 6> block;
    PartialMask wanted;
    int16_t error;
    double d_a, d_x;  // when error is 0
  };
  const PartialMask a_only = CoefficientPartial(1);
  const Case cases[] = {
      {"A*ABS(X)", 0, {2}, kAllPartials, kDerivativeUndefined, 0, 0},
      {"A*ABS(X)", 0, {2}, a_only, 0, 0, 0},
      {"ABS(X*X)+A", 0, {2}, kAllPartials, 0, 1, 0},  // a corner reached with zero slope
      {"A*INT(X)", 3, {2}, kAllPartials, kDerivativeUndefined, 0, 0},
      {"A*INT(X)", 3, {2}, a_only, 0, 3, 0},
      {"A*INT(X)", 0, {2}, kAllPartials, 0, 0, 0},  // INT is 0 on (-1, 1)
      {"A*INT(X)", 2.5, {2}, kAllPartials, 0, 2, 0},
      {"ANINT(X)", 1.5, {}, kAllPartials, kDerivativeUndefined, 0, 0},
      {"SIGN(X*X)+A", 0, {1}, kAllPartials, kDerivativeUndefined, 0, 0},  // a jump: x crosses it
      {"SIGN(X*X)+A", 0, {1}, a_only, 0, 1, 0},
      {"NEG(X)+POS(A)", -1, {1}, kAllPartials, 0, 0, 0},
      {"FACT(X)", 1, {}, kAllPartials, 0, 0, 0},  // FACT is 1 on [0, 2)
      {"FACT(X)", 4, {}, kAllPartials, kDerivativeUndefined, 0, 0},
      {"SQRT(X)", 0, {}, kAllPartials, kDerivativeUndefined, 0, 0},  // infinite slope
      {"SQRT(A)+X", 1, {0}, CoefficientPartial(2) | kPartialX, 0, 0, 1},
      {"ASIN(X)", 1, {}, kAllPartials, kDerivativeUndefined, 0, 0},
      {"ACOSH(X)", 1, {}, kAllPartials, kDerivativeUndefined, 0, 0},
      {"(-2)**A", 0, {3}, kAllPartials, kDerivativeUndefined, 0, 0},  // A only whole
      {"A**B", 0, {0, 2}, kAllPartials, 0, 0, 0},                     // 0**b
      {"EXP(A*X)", -81, {1}, kAllPartials, 0, 0, 0},                  // 0 below -80
      {"X**A", 1e-30, {3}, kAllPartials, 0, 0, 0},                    // t < -80
      {"A*X*1E-30", 1e-10, {1}, kAllPartials, 0, 0, 0},               // guard: below 1E-36
      {"A*X", 1e-37, {1}, kAllPartials, 0, 0, 0},                     // result below 1E-36
      {"A*SIN(X)", 0, {2}, kAllPartials, 0, 0, 2},                    // 0 by itself keeps its slope
  };
  for (const Case& c : cases) {
    ASSERT_EQ(CompileAny(c.text), 0) << c.text;
    int16_t error = -1;
    const FormulaGradient g =
        EvaluateFormulaGradient(TheCompiledFormula(), 0, c.x, c.block.data(), c.wanted, error);
    int16_t value_error = -1;
    const double value = EvaluateFormula(TheCompiledFormula(), 0, c.x, c.block.data(), value_error);
    ASSERT_EQ(value_error, 0) << c.text;
    EXPECT_EQ(g.value, value) << c.text;
    EXPECT_EQ(error, c.error) << c.text << " at x = " << c.x;
    if (c.error != 0) continue;
    EXPECT_DOUBLE_EQ(g.coefficient[1], c.d_a) << c.text << " at x = " << c.x;
    EXPECT_DOUBLE_EQ(g.x, c.d_x) << c.text << " at x = " << c.x;
  }
}

}  // namespace
}  // namespace korvelan
