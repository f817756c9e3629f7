#include "fit/FitResults.h"

#include <algorithm>
#include <string>

#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/NumberDisplay.h"

namespace korvelan {

namespace {

constexpr std::string_view kFlagTexts[] = {"AJUSTE"_cp, "-FIXE-"_cp};
// "F(x)=" and 75 characters fill the 80 columns of a line.
constexpr size_t kFormulaFirstLine = 75;
constexpr int kCriterionWidth = 17;

}  // namespace

std::string_view FlagText(int16_t flag) {
  return kFlagTexts[flag == 0 ? 0 : 1];
}

void ShowFitResults(int16_t row, CoefficientBlock coefficients, int16_t count,
                    CoefficientFlags flags, double distance) {
  const std::string& formula = App().FormulaText;
  crt().GotoXY(1, row + 1);
  crt().Write("F(x)="_cp);
  if (formula.size() <= kFormulaFirstLine) {
    crt().WriteLn(formula);
  } else {
    crt().WriteLn(std::string_view(formula).substr(0, kFormulaFirstLine));
    crt().GotoXY(1, row + 2);
    crt().WriteLn(std::string_view(formula).substr(kFormulaFirstLine));
  }

  crt().GotoXY(1, row + 4);
  const size_t shown = static_cast<size_t>(std::clamp<int16_t>(count, 0, kMaxCoefficients));
  for (size_t k = 0; k < shown; ++k) {
    crt().Write(CoefficientLetter(k));
    crt().Write('=');
    crt().Write(FormatReal(coefficients[k]));
    crt().Write("     "_cp);
    crt().WriteLn(FlagText(flags[k + 1]));
  }
  crt().WriteLn();
  if (App().FitState == fit_state::kAccepted) {
    crt().Write("La distance Euclidienne est :"_cp);
    crt().WriteLn(FormatRealTrimmed(distance));
  }
}

void WriteCriterionLines(const FitSummary& summary) {
  crt().WriteLn();
  crt().Write("-- Critère1 = "_cp);
  crt().Write(FormatExponent(summary.criterion1, kCriterionWidth));
  crt().WriteLn(" --"_cp);
  crt().Write("-- Critère3 = "_cp);
  crt().Write(FormatExponent(summary.criterion3, kCriterionWidth));
  crt().WriteLn(" --"_cp);
}

}  // namespace korvelan
