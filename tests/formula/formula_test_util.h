#pragma once
// Helpers shared by the formula tests: the compiled code written back as
// readable postfix tokens, and a compile-and-evaluate shortcut.

#include <cstdint>
#include <cstdio>
#include <string>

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
  CompileEquationFree(text, count, error);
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
  e.value = EvaluateCompiled(0, x, y, z, block ? block : kOnes, e.error);
  return e;
}

}  // namespace korvelan::formula_test
