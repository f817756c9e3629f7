#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "formula/FormulaGradient.h"
#include "formula/WideFormula.h"
#include "platform/Real6.h"

namespace korvelan {
namespace {

WideFormula Compiled(const std::string& text) {
  WideFormula formula;
  const WideCompileError e = CompileWideFormula(text, formula);
  EXPECT_EQ(e.number, 0) << text << " at " << e.position;
  return formula;
}

struct WideValue {
  double value = 0;
  int16_t error = 0;
};

WideValue Evaluated(const std::string& text, double x, std::vector<double> p = {}) {
  const WideFormula formula = Compiled(text);
  p.resize(formula.CoefficientCount(), 1.0);
  WideValue v;
  v.error = EvaluateWide(formula, x, p, v.value);
  return v;
}

std::string Repeated(int times, const std::string& piece) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// c0*X**0 + c1*X**1 + ... with `count` coefficients.
std::string Polynomial(int count) {
  std::string s;
  for (int k = 0; k < count; ++k)
    s += (k == 0 ? "" : "+") + std::string("c") + std::to_string(k) + "*X**" + std::to_string(k);
  return s;
}

struct NamesCase {
  const char* text;
  std::vector<std::string> names;
};

TEST(WideFormula, NamesTheCoefficientsInTheirOrder) {
  const NamesCase cases[] = {
      {"a*exp(-b*x)+c", {"a", "b", "c"}},
      // All single letters A..F: the order A..F, each as first written.
      {"B*X+A", {"A", "B"}},
      {"b*X + A + B", {"A", "b"}},
      {"F*X+C", {"C", "F"}},
      // Otherwise the order of first appearance.
      {"rate*x + offset", {"rate", "offset"}},
      {"Amp*exp(-k*x)+A", {"Amp", "k", "A"}},
      {"G*X+Y+Z", {"G", "Y", "Z"}},
      {"k*x + K*x", {"k"}},
      {"sin(x)*Sin2 + x_1*X", {"Sin2", "x_1"}},
      {"PI*r**2", {"r"}},
      {"2*X", {}},
      {"E*X+1E2", {"E"}},
  };
  for (const NamesCase& c : cases) {
    const WideFormula formula = Compiled(c.text);
    EXPECT_EQ(formula.names, c.names) << c.text;
    EXPECT_EQ(formula.CoefficientCount(), c.names.size()) << c.text;
  }
  const WideFormula formula = Compiled("rate*x + Offset");
  EXPECT_EQ(FindCoefficient(formula, "RATE"), 0u);
  EXPECT_EQ(FindCoefficient(formula, "offset"), 1u);
  EXPECT_EQ(FindCoefficient(formula, "x"), std::nullopt);
  EXPECT_EQ(FindCoefficient(formula, "rat"), std::nullopt);
}

TEST(WideFormula, CoefficientsAreReadInTheirOrder) {
  // B*X+A numbers A first: p = {A, B}.
  EXPECT_EQ(Evaluated("B*X+A", 2, {1, 10}).value, 21);
  EXPECT_EQ(Evaluated("slope*X+offset", 2, {10, 1}).value, 21);
  EXPECT_EQ(Evaluated("Y*X", 3, {4}).value, 12);
}

struct ErrorCase {
  std::string text;
  int16_t number;
  size_t position;
};

TEST(WideFormula, ReportsEachCompileErrorWhereItIsFound) {
  const std::string name32(32, 'n');
  const ErrorCase cases[] = {
      {"", 11, 0},
      {" \t ", 11, 0},
      {"a*-b", 17, 2},
      {"a * x ^ ^ 2", 17, 8},
      {"a * x ** * 2", 17, 9},
      {"(a*x", 16, 0},
      {"a*x)", 4, 3},
      {"a*()", 14, 2},
      {"a*(  )+x", 14, 2},
      {"a*(b+(c*-x))", 17, 8},
      {"x + ;", 4, 4},
      {"x*_a", 4, 2},
      {"x*\xC3\xA9", 4, 2},
      {std::string("x*a\0b", 5), 4, 3},
      {"1.5.2*x", 18, 0},
      {"2*1E5E2", 19, 2},
      {"x+1.E5", 20, 2},
      {"x+" + std::string(33, '1'), 20, 2},
      {"x+.5", 21, 2},
      {"x+1E400", 21, 2},
      {"2EXP(X)", 21, 0},
      {"x*" + name32 + "n", 16, 2},
      {Repeated(4097, " "), 11, 0},
      {"x" + Repeated(4096, " "), kWideErrorTextTooLong, 4096},
      {Polynomial(65), kWideErrorTooManyNames, Polynomial(64).size() + 1},
      {Repeated(256, "(") + "x" + Repeated(256, ")"), 13, 255},
  };
  for (const ErrorCase& c : cases) {
    WideFormula formula;
    const WideCompileError e = CompileWideFormula(c.text, formula);
    EXPECT_EQ(e.number, c.number) << c.text.substr(0, 80);
    EXPECT_EQ(e.position, c.position) << c.text.substr(0, 80);
  }
}

TEST(WideFormula, AcceptsEachLimitItself) {
  const std::string accepted[] = {
      "x*" + std::string(32, 'n'),
      "x+" + std::string(32, '1'),
      "x+0.30000000000000004",
      Polynomial(64),
      Repeated(255, "(") + "x" + Repeated(255, ")"),
      "x" + Repeated(4095, " "),
      "a^b^c",
  };
  for (const std::string& text : accepted) {
    WideFormula formula;
    EXPECT_EQ(CompileWideFormula(text, formula).number, 0) << text.substr(0, 80);
  }
  EXPECT_EQ(Compiled(Polynomial(64)).CoefficientCount(), 64u);
}

TEST(WideFormula, FormatsACompileErrorOnThreeLines) {
  struct FormatCase {
    std::string text;
    std::string lines;
  };
  const FormatCase cases[] = {
      {"a*-b", "Erreur 17 à la compilation, caractère 3 : 2 operateurs se suivent\na*-b\n  ^\n"},
      // A tab stays a tab under the text, so that both lines align alike.
      {"a*\t-b",
       "Erreur 17 à la compilation, caractère 4 : 2 operateurs se suivent\na*\t-b\n  \t^\n"},
      {"", "Erreur 11 à la compilation, caractère 1 : La chaine est vide !\n\n^\n"},
      // A line break inside the text would break the three lines.
      {"x+\n;", "Erreur 4 à la compilation, caractère 3 : Erreur de Syntaxe Generale\nx+ ;\n  ^\n"},
      {Polynomial(65), "Erreur 23 à la compilation, caractère " +
                           std::to_string(Polynomial(64).size() + 2) +
                           " : Trop de coefficients (plus de 64)\n" + Polynomial(65) + "\n" +
                           std::string(Polynomial(64).size() + 1, ' ') + "^\n"},
  };
  for (const FormatCase& c : cases) {
    WideFormula formula;
    const WideCompileError e = CompileWideFormula(c.text, formula);
    EXPECT_EQ(FormatCompileError(c.text, e), c.lines);
  }
}

TEST(WideFormula, ComputesInDoublesEndToEnd) {
  // X, the coefficients and the constants as they are, where the program's
  // form rounds the constants to 6-byte reals and flushes below 1E-36.
  EXPECT_EQ(Evaluated("A*X", 0.1, {3}).value, 0.1 * 3);
  EXPECT_EQ(Evaluated("0.1*X", 1).value, 0.1);
  EXPECT_NE(Evaluated("0.1*X", 1).value, RoundToReal6(0.1));
  EXPECT_EQ(Evaluated("0.30000000000000004*X", 1).value, 0.1 + 0.2);
  EXPECT_EQ(Evaluated("A*X", 1e-40, {1}).value, 1e-40);
  EXPECT_EQ(Evaluated("X*1E-300", 1e-10).value, 1e-310);
  EXPECT_EQ(Evaluated("A*X", 1e300, {2}).value, 2e300);
  EXPECT_EQ(Evaluated("X+1E300", 1).value, 1e300);
  EXPECT_EQ(Evaluated("PI*X", 1).value, std::numbers::pi);
  EXPECT_EQ(Evaluated("pi*x", 1).value, std::numbers::pi);
  EXPECT_EQ(Evaluated("EXP(X)", -800).value, 0);
  EXPECT_EQ(Evaluated("TANH(X)", 800).value, 1);
  EXPECT_EQ(Evaluated("LOG(X)", 1000).value, 3);
  EXPECT_NEAR(Evaluated("FACT(X)", 170).value / 7.257415615307998967e306, 1, 1e-13);
}

struct GuardCase {
  const char* text;
  double x;
  int16_t error;
};

TEST(WideFormula, AnOperationWithoutAFiniteValueIsAnError) {
  const GuardCase cases[] = {
      {"EXP(X)", 709.78, 0},
      {"EXP(X)", 709.79, 11},
      {"LN(X)", 0, 12},
      {"LOG(X)", -1, 12},
      {"1/X", 0, 4},
      {"X/0", 1, 4},
      {"X*X", 1e200, 21},
      {"X+X", 1.7e308, 21},
      {"X-1E308", -1e308, 21},
      {"X/1E-300", 1e10, 21},
      {"X**0.5", -1, 5},
      {"0**X", 0, 5},
      {"X**(-1)", 0, 5},
      {"X**400", 10, 5},
      {"X**2.5", 1e200, 5},
      {"SQRT(X)", -1, 13},
      {"ASIN(X)", 1.5, 7},
      {"ACOS(X)", -1.5, 8},
      {"ACOSH(X)", 0.5, 9},
      {"ATANH(X)", 1, 10},
      {"COTANH(X)", 0, 15},
      {"FACT(X)", 171, 21},
      {"FACT(X)", 1e300, 21},
      {"FACT(X)", -1, 16},
      {"SINH(X)", 800, 21},
      {"COSH(X)", -800, 21},
      {"2*X", std::numeric_limits<double>::infinity(), 21},
      {"2*X", std::numeric_limits<double>::quiet_NaN(), 21},
      {"2 X", 1, 20},
      {"X+SIN", 1, 3},
  };
  for (const GuardCase& c : cases) {
    const WideValue v = Evaluated(c.text, c.x);
    EXPECT_EQ(v.error, c.error) << c.text << " at " << c.x;
    if (v.error == 0) {
      EXPECT_TRUE(std::isfinite(v.value)) << c.text;
    }
  }
  const WideFormula formula = Compiled("A*X");
  double value = 0;
  EXPECT_EQ(EvaluateWide(formula, 1, std::vector<double>{}, value), 3) << "no coefficient given";
}

struct PowerCase {
  const char* text;
  double x;
  double expected;
};

TEST(WideFormula, PowersMultiplyWholeExponentsAndKeepTheSignRules) {
  const double x = 1.1;
  const PowerCase cases[] = {
      {"X**2", x, x * x},
      {"X^2", x, x * x},
      {"X**3", x, x * x * x},
      {"X**4", x, (x * x) * (x * x)},
      {"X**(-2)", x, 1 / (x * x)},
      {"X**1", x, x},
      {"X**0", x, 1},
      // Points where the C library's pow rounds otherwise than the products.
      {"X**3", 1.3, 1.3 * 1.3 * 1.3},
      {"X**5", 1.3, (1.3 * 1.3) * (1.3 * 1.3) * 1.3},
      {"X**4", 0.7, (0.7 * 0.7) * (0.7 * 0.7)},
      {"X**(-2)", 0.7, 1 / (0.7 * 0.7)},
      {"X**2.5", x, std::pow(x, 2.5)},
      {"X**100", x, std::pow(x, 100)},
      {"X**3", -2, -8},
      {"X**2", -2, 4},
      {"X**(-1)", -2, -0.5},
      {"X**70", -1, 1},
      {"X**71", -1, -1},
      {"0**X", 2, 0},
      // "^" is "**": the same level, left to right, below the functions.
      {"2^3^2", 0, 64},
      {"2**3**2", 0, 64},
      {"-X^2", 3, -9},
      {"2*X^2+1", 3, 19},
      {"SIN(X)^2", 0.5, std::sin(0.5) * std::sin(0.5)},
  };
  for (const PowerCase& c : cases) {
    const WideValue v = Evaluated(c.text, c.x);
    EXPECT_EQ(v.error, 0) << c.text;
    EXPECT_EQ(v.value, c.expected) << c.text << " at " << c.x;
  }
  EXPECT_EQ(Evaluated("X**(1/3)", -8).error, 5);
}

// Formulas of the program's form, each with coefficients and points inside
// the program's range.
const char* const kProgramFormulas[] = {
    "A*EXP(-B*X)+C",
    "A*X+B",
    "(A+B*X+C*X**2)/(1+D*X+E*X**2)",
    "A*SIN(B*X+C)+D*COS(E*X)",
    "-X**2+A",
    "A*X**B",
    "2*SIN(X)**2+A",
    "A-B-C*X",
    "A**X",
    "A*LN(X+3)+B*SQRT(X+3)+C*ATAN(X)",
    "A*ABS(X)+INT(X)+ANINT(X)+SIGN(X)+NEG(X)+POS(X)+AINT(X)",
    "A*COSH(X)+B*SINH(X)+C*TANH(X)+D*ATANH(X/3)",
    "A*FACT(X+2)+LOG(X+3)+ASINH(X)+ACOSH(X+4)",
    "A*ASIN(X/3)+ACOS(X/3)+TAN(X)+COTAN(X+0.5)+COTANH(X+5)",
    "1.5E-3*X+A+PI",
};

TEST(WideFormula, TheProgramsFormulasMeanTheSame) {
  const double block[6] = {1.5, 0.7, -0.3, 0.2, 0.1, 0.05};
  for (const char* text : kProgramFormulas) {
    std::string program_text = text;
    CompiledFormula program;
    int16_t count = 0;
    int16_t error = 0;
    CompileFunction(program, program_text, count, error);
    ASSERT_EQ(error, 0) << text;
    const WideFormula wide = Compiled(text);
    EXPECT_TRUE(IsProgramForm(wide)) << text;
    ASSERT_EQ(wide.CoefficientCount(), static_cast<size_t>(count)) << text;
    const std::vector<double> p(block, block + count);
    for (double x : {-1.3, -0.4, 0.25, 1.0, 2.2}) {
      int16_t program_error = 0;
      const double expected = EvaluateFormula(program, 0, x, block, program_error);
      double value = 0;
      const int16_t wide_error = EvaluateWide(wide, x, p, value);
      EXPECT_EQ(wide_error, program_error) << text << " at " << x;
      if (program_error == 0) {
        EXPECT_NEAR(value, expected, 1e-9 * std::max(1.0, std::fabs(expected)))
            << text << " at " << x;
      }
    }
  }
}

TEST(WideFormula, TellsWhichFormulasTheProgramCanHold) {
  struct HoldCase {
    const char* text;
    bool program_form;
  };
  const HoldCase cases[] = {
      {"A*X+B", true},   {"a * x + b", true},     {"B*X", false}, {"A*X^2", false},
      {"rate*X", false}, {"A*X+G", false},        {"A+B", false}, {"1 0*X+A", false},
      {"A*X+C", false},  {"A*X+B+C+D+E+F", true},
  };
  for (const HoldCase& c : cases)
    EXPECT_EQ(IsProgramForm(Compiled(c.text)), c.program_form) << c.text;
}

TEST(WideFormula, GradientIsExactForAnyNumberOfCoefficients) {
  // dF/dc_k of the polynomial at 0.5 is 0.5**k, exactly.
  const WideFormula formula = Compiled(Polynomial(64));
  const std::vector<double> p(64, 1.0);
  for (size_t wanted_count : {1u, 2u, 3u, 5u, 9u, 20u, 40u, 64u}) {
    std::vector<size_t> wanted;
    for (size_t c = 0; c < wanted_count; ++c) wanted.push_back((c * 7) % 64);
    std::vector<double> partials(wanted.size(), -1);
    double value = 0;
    ASSERT_EQ(EvaluateWideGradient(formula, 0.5, p, wanted, value, partials), 0);
    double expected_value = 0;
    ASSERT_EQ(EvaluateWide(formula, 0.5, p, expected_value), 0);
    EXPECT_EQ(value, expected_value);
    for (size_t c = 0; c < wanted.size(); ++c)
      EXPECT_EQ(partials[c], std::ldexp(1.0, -static_cast<int>(wanted[c])))
          << wanted_count << " wanted, coefficient " << wanted[c];
  }
}

TEST(WideFormula, GradientFollowsEachRule) {
  struct GradientCase {
    const char* text;
    double x;
    std::vector<double> p;
    int16_t error;
    std::vector<double> partials;  // along every coefficient in order
  };
  const double e = std::exp(-0.5 * 2);
  const GradientCase cases[] = {
      {"A*EXP(-B*X)+C", 2, {3, 0.5, 1}, 0, {e, -3 * 2 * e, 1}},
      {"rate*x + offset", 4, {2, 1}, 0, {4, 1}},
      // At 0 the wide power keeps its slope along the base: b 0**(b-1).
      {"A**2", 0, {0}, 0, {0}},
      {"A**1", 0, {0}, 0, {1}},
      {"A**0.5", 0, {0}, kDerivativeUndefined, {0}},
      {"ABS(X-A)", 1, {1}, kDerivativeUndefined, {0}},
      {"X**A", -2, {3}, kDerivativeUndefined, {0}},
      {"A*X", 1e-200, {1e-200}, 0, {1e-200}},
      {"LN(A)", 1, {-1}, 12, {}},
  };
  for (const GradientCase& c : cases) {
    const WideFormula formula = Compiled(c.text);
    std::vector<size_t> wanted;
    for (size_t k = 0; k < formula.CoefficientCount(); ++k) wanted.push_back(k);
    std::vector<double> partials(wanted.size(), -1);
    double value = 0;
    EXPECT_EQ(EvaluateWideGradient(formula, c.x, c.p, wanted, value, partials), c.error) << c.text;
    if (c.error == 0 || c.error == kDerivativeUndefined) {
      double expected_value = 0;
      EXPECT_EQ(EvaluateWide(formula, c.x, c.p, expected_value), 0) << c.text;
      EXPECT_EQ(value, expected_value) << c.text;
      EXPECT_EQ(partials, c.partials) << c.text;
    }
  }
}

}  // namespace
}  // namespace korvelan
