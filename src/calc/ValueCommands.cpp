/*
 * Shows the value or the derivative of F at a typed point, and draws the formula block that other
 * calculation screens reuse. Both commands run the same round: clear and title the screen, read x,
 * evaluate with a status that starts at 0, and let WriteResultLine choose between the result and
 * the domain error. x is declared outside the loop, so a round starts from the previous entry.
 */
#include "calc/ValueCommands.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/CalcDialog.h"
#include "calc/Derivative.h"
#include "calc/RealFunction.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/NumberDisplay.h"

namespace korvelan {

namespace {

constexpr int kHeaderColumn = 12;
constexpr int kFormulaLine = 4;
constexpr size_t kFormulaLineWidth = 50;
// Column 12 plus the five characters of "F(X)=".
constexpr int kContinuationColumn = 17;  // under the formula's first character
constexpr int kCoefficientLine = 7;
constexpr int kCoefficientsPerLine = 3;
// Puts the three columns of coefficients at 12, 29 and 46.
constexpr int kCoefficientWidth = 17;

constexpr int kPromptLine = 10;
constexpr int kResultLine = 12;
constexpr std::string_view kPromptX = "ENTRER X :"_cp;

// Clears the screen and shows the title, its underline and the header.
void ShowCalcScreen(int column, std::string_view title) {
  crt().ClrScr();
  WriteCalcTitle(column, title);
  ShowFunctionHeader();
}

}  // namespace

// Only writes and never clears, so the caller must have cleared the screen, or the end of a longer
// formula would remain.
void ShowFunctionHeader() {
  const AppState& app = App();
  const std::string_view formula = app.FormulaText;
  crt().GotoXY(kHeaderColumn, kFormulaLine);
  crt().Write("F(X)="_cp);
  crt().WriteLn(formula.substr(0, kFormulaLineWidth));
  if (formula.size() > kFormulaLineWidth) {
    crt().GotoXY(kContinuationColumn, kFormulaLine + 1);
    crt().WriteLn(formula.substr(kFormulaLineWidth));
  }
  // Keeps the index i + 1 inside the 1-based table whatever the state holds.
  const int count = std::clamp<int>(app.CoefficientCount, 0, kMaxCoefficients);
  for (int i = 0; i < count; ++i) {
    crt().GotoXY(kHeaderColumn + kCoefficientWidth * (i % kCoefficientsPerLine),
                 kCoefficientLine + i / kCoefficientsPerLine);
    crt().Write(static_cast<char>('A' + i));
    crt().Write('=');
    crt().Write(FormatReal(app.Coefficients[static_cast<size_t>(i + 1)]));
  }
}

void ValueCommand() {
  const RealFunction f = CurrentFunction();
  double x = 0;
  do {
    ShowCalcScreen(33, "CALCUL DE F(X)"_cp);
    ReadRealAt(1, kPromptLine, kPromptX, x);
    int16_t status = 0;
    const double value = f(x, status);
    WriteResultLine(kResultLine, status,
                    "F(" + FormatRealTrimmed(x) + ")=" + FormatRealTrimmed(value));
  } while (WantsAnotherCalculation(true));
}

void DerivativeCommand() {
  const RealFunction f = CurrentFunction();
  double x = 0;
  do {
    ShowCalcScreen(21, "CALCUL DE LA DERIVEE DE F AU POINT X"_cp);
    ReadRealAt(1, kPromptLine, kPromptX, x);
    int16_t status = 0;
    const double derivative = CentralDerivative(f, x, status);
    WriteResultLine(
        kResultLine, status,
        "La derivee de F en " + FormatRealTrimmed(x) + " est :" + FormatRealTrimmed(derivative));
  } while (WantsAnotherCalculation(true));
}

}  // namespace korvelan
