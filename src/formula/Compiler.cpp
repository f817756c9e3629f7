// The three compile operations: one core, different checks of the letters
// that the formula uses.

#include "formula/Compiler.h"

#include <algorithm>

#include "formula/Translator.h"

namespace korvelan {

namespace {

constexpr int16_t kErrorLetters = 99;
constexpr int16_t kMaxCoefficientCount = 6;

// The count goes into CoefficientCount, which indexes the six coefficients:
// a formula with more letters still fails with error 99, but never leaves a
// count outside 0..6 behind.
int16_t StoredCount(int raw) {
  return static_cast<int16_t>(std::clamp<int>(raw, 0, kMaxCoefficientCount));
}

}  // namespace

void CompileFunction(CompiledFormula& into, std::string& text, int16_t& count, int16_t& error) {
  LettersUsed letters;
  error = CompileFormulaCore(into, text, letters);
  if (error != 0) return;
  const int coefficients = letters.count - 1;
  count = StoredCount(coefficients);
  for (int i = 1; i <= coefficients; ++i) {
    if (!letters.Contains(static_cast<char>('A' + i - 1))) {
      error = kErrorLetters;
      return;
    }
  }
  if (!letters.Contains('X')) error = kErrorLetters;
  if (coefficients < 1 || coefficients > kMaxCoefficientCount) error = kErrorLetters;
}

void CompileEquationXYZ(CompiledFormula& into, std::string& text, int16_t& count, int16_t& error) {
  LettersUsed letters;
  error = CompileFormulaCore(into, text, letters);
  if (error != 0) return;
  int forbidden = letters.count;
  for (char variable : {'X', 'Y', 'Z'})
    if (letters.Contains(variable)) --forbidden;
  count = StoredCount(forbidden);
  if (forbidden > 0) error = kErrorLetters;
}

void CompileEquationFree(CompiledFormula& into, std::string& text, int16_t& /*count*/,
                         int16_t& error) {
  LettersUsed letters;
  error = CompileFormulaCore(into, text, letters);
}

void CompileFunction(std::string& text, int16_t& count, int16_t& error) {
  CompileFunction(TheCompiledFormula(), text, count, error);
}

}  // namespace korvelan
