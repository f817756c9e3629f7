/*
 * Prepares the CoefficientSetup a command runs with, in two steps that must keep their order.
 * CompileBatchFormula stores the formula and its number of letters, then ResolveCoefficients
 * relies on that number to give each letter a value and a fixed flag. The compiled form itself is
 * not in the setup: it is the program's single one, replaced by the next compilation.
 */
#include "batch/BatchFormula.h"

#include "formula/Compiler.h"
#include "platform/Cp437.h"

namespace korvelan::batch {

std::string LetterName(int k) {
  return std::string(1, static_cast<char>('A' + k - 1));
}

BatchError CompileBatchFormula(const std::string& text, bool cp437, CoefficientSetup& setup) {
  setup.formula = cp437 ? text : Utf8ToCp437(text);
  int16_t count = 0, error = 0;
  CompileFunction(setup.formula, count, error);
  if (error != 0)
    return Fail(kExitCompileError, "Erreur de compilation " + std::to_string(error) + " : " +
                                       Cp437ToUtf8(CompileErrorText(error)));
  // Set only after success, so a failed compilation leaves the earlier count in place.
  setup.count = count;
  return {};
}

BatchError ResolveCoefficients(const FitOptions& options, const BatchData* data,
                               bool formula_from_file, CoefficientSetup& setup) {
  // The file's values are used only for its own formula with the same number of letters, since in
  // another formula the letter A may stand for something else.
  const bool file_values = data != nullptr && data->from_application && formula_from_file &&
                           data->coefficient_count == setup.count;
  for (int k = 1; k <= kMaxCoefficients; ++k) {
    const bool named = options.start.value[k] || options.fix[k] || options.bounds[k].lower ||
                       options.bounds[k].upper;
    // The loop goes past the formula's letters to catch options naming one it lacks: with two
    // letters, --fix C is refused instead of being ignored.
    if (k > setup.count) {
      if (named)
        return Fail(kExitBadOption, "la lettre " + LetterName(k) + " n'est pas dans la formule, " +
                                        "qui a " + std::to_string(setup.count) +
                                        " coefficient(s).");
      continue;
    }
    if (options.start.value[k]) {
      setup.value[k] = *options.start.value[k];
    } else if (file_values) {
      setup.value[k] = data->coefficients[k];
    } else {
      return Fail(kExitMissingStart, "la lettre " + LetterName(k) +
                                         " n'a pas de valeur de départ (--start " + LetterName(k) +
                                         "=...).");
    }
    // Any nonzero flag of the file becomes 1. A --start value does not release a letter the file
    // fixes, and --fix can only add to the flags.
    setup.fixed[k] = file_values && data->fixed[k] != 0 ? 1 : 0;
    if (options.fix[k]) setup.fixed[k] = 1;
  }
  return {};
}

}  // namespace korvelan::batch
