#pragma once
// The core of the formula compiler, shared by the three compile operations:
// normalisation and the one-pass translation into a compiled formula.

#include <array>
#include <cstdint>
#include <string>

#include "formula/CompiledFormula.h"

namespace korvelan {

// Each distinct letter of the formula, in order of first use. "PI" and the
// function names are not letters.
struct LettersUsed {
  std::array<char, kLetterCount> letters{};
  int16_t count = 0;

  bool Contains(char letter) const;
  void Add(char letter);
};

// Upper case a..z in place; then, when the text has at most 100 significant
// characters (anything but blank and tab), removes every blank and tab.
void NormaliseFormulaText(std::string& text);

// Normalises `text`, then compiles it into `out`, which it
// empties first; `letters` receives the letters used. Returns 0 or the first
// compile error met.
int16_t CompileFormulaCore(CompiledFormula& out, std::string& text, LettersUsed& letters);

}  // namespace korvelan
