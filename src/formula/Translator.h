#pragma once
// The core of the formula compiler, shared by the three compile operations:
// normalisation and the one-pass translation into a compiled formula.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

struct WideFormula;

// The same translation on the wide form's syntax: `out` gets the text, the
// names (in order of first appearance) and the codes, not yet the steps.
// Returns 0 or the first compile error met, whose position (0-based, into
// `text`) goes to error_position.
int16_t TranslateWideFormula(std::string_view text, WideFormula& out, size_t& error_position);

}  // namespace korvelan
