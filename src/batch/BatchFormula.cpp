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
  setup.count = count;
  return {};
}

namespace {

// A letter without a start value. When the formula is an application
// file's own, what is wrong is the file: it holds no values, or values for
// another formula.
BatchError MissingStart(int k, const BatchData* data, bool formula_from_file, int16_t count) {
  const std::string hint = " (--start " + LetterName(k) + "=...)";
  if (data != nullptr && data->from_application && formula_from_file) {
    if (data->coefficient_count == 0)
      return Fail(kExitMissingStart, data->name +
                                         " ne contient aucune valeur de coefficient : donner "
                                         "la valeur de départ de " +
                                         LetterName(k) + hint + ".");
    return Fail(kExitMissingStart,
                data->name + " contient " + std::to_string(data->coefficient_count) +
                    " coefficient(s) mais sa formule en a " + std::to_string(count) +
                    " : donner la valeur de départ de " + LetterName(k) + hint + ".");
  }
  return Fail(kExitMissingStart,
              "la lettre " + LetterName(k) + " n'a pas de valeur de départ" + hint + ".");
}

}  // namespace

BatchError ResolveCoefficients(const FitOptions& options, const BatchData* data,
                               bool formula_from_file, CoefficientSetup& setup) {
  const bool file_values = data != nullptr && data->from_application && formula_from_file &&
                           data->coefficient_count == setup.count;
  for (int k = 1; k <= kMaxCoefficients; ++k) {
    const bool named = options.start.value[k] || options.fix[k] || options.bounds[k].lower ||
                       options.bounds[k].upper || options.pinned[k];
    if (k > setup.count) {
      if (named)
        return Fail(kExitBadOption, "la lettre " + LetterName(k) + " n'est pas dans la formule, " +
                                        "qui a " + std::to_string(setup.count) +
                                        " coefficient(s).");
      continue;
    }
    const std::optional<double>& pinned = options.pinned[k];
    if (options.start.value[k]) {
      setup.value[k] = *options.start.value[k];
      if (pinned && *pinned != setup.value[k])
        return Fail(kExitBadOption, "la valeur de départ de " + LetterName(k) +
                                        " est hors de ses bornes (--bounds).");
    } else if (pinned) {
      setup.value[k] = *pinned;
    } else if (file_values) {
      setup.value[k] = data->coefficients[k];
    } else {
      return MissingStart(k, data, formula_from_file, setup.count);
    }
    setup.fixed[k] = file_values && data->fixed[k] != 0 ? 1 : 0;
    if (options.fix[k]) setup.fixed[k] = 1;
  }
  return {};
}

}  // namespace korvelan::batch
