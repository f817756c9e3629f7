#pragma once
// Helpers shared by the formula tests: the compiled code written back as
// readable postfix tokens, and a compile-and-evaluate shortcut.

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "formula/FormulaNames.h"

namespace korvelan::formula_test {

// The code of TheCompiledFormula() as tokens: letters, function names,
// operators, and each code 20 as the pool constant it pushes (%.10g).
inline std::string PostfixTokens() {
  const CompiledFormula& f = TheCompiledFormula();
  std::string out;
  int constant = 0;
  for (int i = 1; i <= f.CodeLength; ++i) {
    const int c = f.Codes[i];
    std::string token;
    if (c == code::kAdd) token = "+";
    if (c == code::kSubtract) token = "-";
    if (c == code::kMultiply) token = "*";
    if (c == code::kDivide) token = "/";
    if (c == code::kPower) token = "**";
    if (c == code::kConstant) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.10g", f.Constants[++constant]);
      token = buf;
    }
    for (int l = 0; l < kLetterCount; ++l)
      if (kLetterCodes[l] == c) token = std::string(1, static_cast<char>('A' + l));
    if (FunctionIndexOfCode(c) >= 0) token = std::string(FunctionNames[FunctionIndexOfCode(c)]);
    if (token.empty()) token = "?" + std::to_string(c);
    if (!out.empty()) out += ' ';
    out += token;
  }
  return out;
}

// Compiles with no letter check; returns the compile error.
inline int16_t CompileAny(std::string text) {
  int16_t count = 0;
  int16_t error = 0;
  CompileEquationFree(TheCompiledFormula(), text, count, error);
  return error;
}

struct Evaluation {
  double value = 0;
  int16_t error = 0;
};

// Evaluates TheCompiledFormula() with x, y, z and a block.
inline Evaluation EvaluateAt(double x, double y = 0, double z = 0, const double* block = nullptr) {
  static const double kOnes[6] = {1, 1, 1, 1, 1, 1};
  Evaluation e;
  e.value = EvaluateCompiled(TheCompiledFormula(), 0, x, y, z, block ? block : kOnes, e.error);
  return e;
}

// Formulas, arguments and value blocks at the edges of the evaluation rules:
// every operation, guard and error number, infinities, not-a-number and
// values beyond the 6-byte range. The tests that hold one evaluation to
// another run them all.
inline const std::vector<std::string>& EdgeFormulas() {
  static const std::vector<std::string> formulas = {
      "A*X+B",
      "A*EXP(-B*X)+C",
      "A*SIN(B*X+C)+D*COS(E*X)+F",
      "(A+B*X+C*X**2)/(1+D*X+E*X**2)",
      "A*SQRT(ABS(X))+B*LN(1+X**2)-C*ATAN(X/D)+E*X**3/(10+EXP(-X))+F*COSH(X/10)**0.5+SIN(X)**2",
      "X**2+X**3+X**2+X**4+X**5+X**2+(-X)**2+X**0.5",
      "X**Y+Y**X+X**Y",
      "(-X)**3+(-X)**(1/3)+0**X+X**0",
      "A/X+X/A+X*1E30+X/1E-30+1E-30/X",
      "-X**2-(-Y)-Z*Z",
      "LN(X)+LOG(-X)+SQRT(X)+ASIN(X)+ACOS(X)",
      "FACT(X)+INT(X)+ANINT(X)+SIGN(X)+NEG(X)+POS(X)",
      "SINH(X)+COSH(Y)+TANH(Z)+COTANH(X)+ASINH(Y)+ACOSH(Z)+ATANH(X)",
      "TAN(X)+COTAN(X)+EXP(X)",
      "X*1E-37",
      "-(X*0)",
      "1.7E38+X",
      "X*Y/Z",
      "2X+A",
      "X+SIN",
      "(SIN)X",
      "*X",
      "X+G",
      "G",
      "",
  };
  return formulas;
}

inline const std::vector<double>& EdgeValues() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  static const std::vector<double> values = {
      0,    1,     -1,     0.5,  -0.5, 2,    -2,    3,    33,    -3.7, 80,   81,  -81,
      88.5, 1e-37, -1e-20, 1e18, 1e19, 2e36, -2e36, 1e38, 1e300, inf,  -inf, nan, 4e-324};
  return values;
}

inline const std::vector<std::array<double, 6>>& EdgeBlocks() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  static const std::vector<std::array<double, 6>> blocks = {
      {1, 1, 1, 1, 1, 1}, {2, -0.5, 3, 1e-20, 1e20, 0}, {nan, inf, 0, -1, 1e300, 7}};
  return blocks;
}

}  // namespace korvelan::formula_test
