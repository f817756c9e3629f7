#pragma once
// The formula of a batch command, compiled by the program's compiler into
// its one compiled formula, and the coefficient values and flags it runs with.

#include <cstdint>
#include <string>

#include "batch/BatchData.h"
#include "batch/BatchExit.h"
#include "batch/BatchRequest.h"
#include "fit/FitModel.h"

namespace korvelan::batch {

// The letters numbered 1..6, as the files and the working state number them
// (element 0 unused); the engines' CoefficientBlock is 0-based.
struct CoefficientSetup {
  int16_t count = 0;
  std::array<double, kMaxCoefficients + 1> value{};   // 1-based
  std::array<int16_t, kMaxCoefficients + 1> fixed{};  // 1-based, 1 fixed
  std::string formula;                                // normalised, CP437
};

// Compiles `text` (UTF-8 from the command line, or CP437 from an application
// file when `cp437` is true). A compile error gives kExitCompileError with
// its number and the compiler's message.
BatchError CompileBatchFormula(const std::string& text, bool cp437, CoefficientSetup& setup);

// The value of each letter: --start first, then equal bounds (which fix
// it), then the application file's value when the formula is the file's
// own; a letter with none is kExitMissingStart, naming what the file lacks
// when the formula is the file's. A letter named beyond the formula's count is
// kExitBadOption. Fixed flags: the file's, then --fix.
BatchError ResolveCoefficients(const FitOptions& options, const BatchData* data,
                               bool formula_from_file, CoefficientSetup& setup);

// "A".."F" for 1..6.
std::string LetterName(int k);

}  // namespace korvelan::batch
