#pragma once
// The formula of a batch command, in either form of the language: the wide
// form (named coefficients, doubles) for tr, eval and plot; the program's
// form (letters A..F, 6-byte reals, its one compiled formula) for lm, mc,
// eval --program and the program's files.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/BatchExit.h"
#include "formula/WideFormula.h"
#include "limits/Limits.h"

namespace korvelan::batch {

// The letters numbered 1..6, as the files and the working state number them
// (element 0 unused); the engines' CoefficientBlock is 0-based.
struct CoefficientSetup {
  int16_t count = 0;
  std::array<double, kMaxCoefficients + 1> value{};   // 1-based
  std::array<int16_t, kMaxCoefficients + 1> fixed{};  // 1-based, 1 fixed
  std::string formula;                                // normalised, CP437
};

// Compiles `text` (UTF-8, or CP437 when `cp437` is true) by the program's
// compiler into its one compiled formula. A compile error gives
// kExitCompileError with its number and the compiler's message.
BatchError CompileBatchFormula(const std::string& text, bool cp437, CoefficientSetup& setup);

// Compiles `utf8` in the wide form. A compile error is kExitCompileError:
// its number and message, then the formula as typed and a caret under the
// place of the error, on three lines.
BatchError CompileWideBatchFormula(const std::string& utf8, WideFormula& formula);

// The program's form of a formula that compiled in the wide form: compiled
// by the program's compiler into its one compiled formula, the letters'
// count in `setup`. A formula the program cannot hold (names other than the
// letters A..F, or a text the program's compiler refuses) is
// kExitMethodRefused, `who` saying who needs it ("--method lm").
BatchError CompileProgramFormula(const WideFormula& wide, const std::string& who,
                                 CoefficientSetup& setup);

// "A".."F" for 1..6.
std::string LetterName(int k);

// The values (and fixed flags, when given) of the coefficients `names`
// into the letters of `setup` that they name; other names are left out.
void SetLettersByName(const std::vector<std::string>& names, const std::vector<double>& values,
                      const std::vector<bool>& fixed, CoefficientSetup& setup);

}  // namespace korvelan::batch
