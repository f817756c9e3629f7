/*
 * Runs the dialog of the Simpson integral: read two bounds, check their order, integrate, show one
 * result line, ask again. The bounds belong to SimpsonCommand and are passed down by reference,
 * which is how they last from one round to the next.
 */
#include "calc/SimpsonCommand.h"

#include <cstdint>
#include <string>

#include "calc/CalcDialog.h"
#include "calc/RealFunction.h"
#include "calc/Simpson.h"
#include "calc/ValueCommands.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "ui/NumberDisplay.h"

namespace korvelan {

namespace {

constexpr int kResultLine = 12;

// One calculation, up to its result line (or the bounds error).
void IntegrateOnce(const RealFunction& f, double& a, double& b) {
  crt().ClrScr();
  WriteCalcTitle(30, "INTEGRALE DE SIMPSON"_cp);
  ShowFunctionHeader();
  ReadRealAt(1, 10, "ENTRER La borne Inferieure :"_cp, a);
  ReadRealAt(41, 10, "ENTRER La borne Superieure :"_cp, b);
  crt().GotoXY(1, kResultLine);
  // Equal bounds are refused, and the negated form also refuses a NaN, for which b > a is false.
  if (!(b > a)) {
    crt().WriteLn(calc_text::kBoundsError);
    return;
  }
  crt().WriteLn(calc_text::kPleaseWait);
  int16_t status = 0;
  const double integral = SimpsonIntegral(f, a, b, status);
  // The text is built even after a failure, when the integral is 0; the status decides whether it
  // is shown.
  WriteResultLine(kResultLine, status,
                  "L'INTEGRALE DE F DE " + FormatRealTrimmed(a) + " a " + FormatRealTrimmed(b) +
                      " est :" + FormatRealTrimmed(integral));
}

}  // namespace

void SimpsonCommand() {
  const RealFunction f = CurrentFunction();
  double a = 0, b = 0;
  do {
    IntegrateOnce(f, a, b);
  } while (WantsAnotherCalculation(true));
}

}  // namespace korvelan
