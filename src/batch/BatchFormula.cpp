#include "batch/BatchFormula.h"

#include <cctype>

#include "formula/Compiler.h"
#include "platform/Cp437.h"

namespace korvelan::batch {

namespace {

bool IsProgramLetter(const std::string& name) {
  return name.size() == 1 && std::toupper(static_cast<unsigned char>(name[0])) >= 'A' &&
         std::toupper(static_cast<unsigned char>(name[0])) <= 'F';
}

}  // namespace

std::string LetterName(int k) {
  return std::string(1, static_cast<char>('A' + k - 1));
}

void SetLettersByName(const std::vector<std::string>& names, const std::vector<double>& values,
                      const std::vector<bool>& fixed, CoefficientSetup& setup) {
  for (size_t p = 0; p < names.size() && p < values.size(); ++p) {
    if (!IsProgramLetter(names[p])) continue;
    const size_t k =
        static_cast<size_t>(std::toupper(static_cast<unsigned char>(names[p][0])) - 'A' + 1);
    setup.value[k] = values[p];
    if (p < fixed.size()) setup.fixed[k] = fixed[p] ? 1 : 0;
  }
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

BatchError CompileWideBatchFormula(const std::string& utf8, WideFormula& formula) {
  const WideCompileError e = CompileWideFormula(utf8, formula);
  if (e.number == 0) return {};
  std::string lines = FormatCompileError(utf8, e);
  if (!lines.empty() && lines.back() == '\n') lines.pop_back();
  return Fail(kExitCompileError, lines);
}

BatchError CompileProgramFormula(const WideFormula& wide, const std::string& who,
                                 CoefficientSetup& setup) {
  std::string named;
  for (const std::string& name : wide.names)
    if (!IsProgramLetter(name)) named += (named.empty() ? "" : ", ") + name;
  if (!named.empty())
    return Fail(kExitMethodRefused, who + " : la formule du programme n'a que les lettres A à F " +
                                        "pour coefficients, pas " + named +
                                        " (utiliser --method tr).");
  if (BatchError e = CompileBatchFormula(wide.text, false, setup); e.failed())
    return Fail(kExitMethodRefused,
                who + " : le programme ne tient pas cette formule (" + e.message + ").");
  return {};
}

}  // namespace korvelan::batch
