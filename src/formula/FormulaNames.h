#pragma once
// The names of the formula language: the 26 function names, whose order fixes
// their codes, and the letters.

#include <array>
#include <cstdint>
#include <string_view>

#include "formula/CompiledFormula.h"

namespace korvelan {

extern const std::array<std::string_view, kFunctionCount> FunctionNames;

// The code of a function name, or 0 when `name` is not one.
int16_t FunctionCodeOfName(std::string_view name);

// The code of a letter 'A'..'Z'.
constexpr int16_t LetterCode(char letter) {
  return kLetterCodes[letter - 'A'];
}

}  // namespace korvelan
