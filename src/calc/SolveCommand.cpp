#include "calc/SolveCommand.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "calc/CalcDialog.h"
#include "calc/RealFunction.h"
#include "calc/RootFinders.h"
#include "calc/ValueCommands.h"
#include "graph/GraphViewer.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/Input.h"
#include "ui/NumberDisplay.h"

namespace korvelan {

namespace {

constexpr int kTitleColumn = 30;
constexpr std::string_view kTitle = "RESOLUTION DE FONCTION"_cp;
constexpr int kResultLine = 15;

// The variables of one run of the command, kept between its calculations.
struct SolveValues {
  double a = 0;  // bisection bounds, narrowed in place
  double b = 0;
  double x = 0;  // Newton's starting value, then its last iterate
  double y = 0;  // the target value
};

void ShowSolveScreen() {
  crt().ClrScr();
  WriteCalcTitle(kTitleColumn, kTitle);
  ShowFunctionHeader();
}

// With points to show, the graph of F and the points before the calculation.
void OfferGraph() {
  crt().ClrScr();
  if (App().PointsMissing != 0) return;
  WriteCalcTitle(kTitleColumn, kTitle);
  crt().GotoXY(1, 4);
  crt().WriteLn("Voulez vous les résultats graphiques ? O/N (N)"_cp);
  if (AskYesNo({}, 'O', 'N') == 'O') ShowGraph();
  crt().ClrScr();
}

// N (or anything but D) for Newton, D for the bisection; the left button
// gives N, the right one D.
bool ChoosesBisection() {
  crt().GotoXY(1, 10);
  crt().WriteLn("Methode de (N)ewton      (tangeantes) "_cp);
  crt().GotoXY(1, 11);
  crt().WriteLn("Methode de (D)ichotomie  (intervalles)"_cp);
  crt().GotoXY(1, 13);
  crt().WriteLn("Donnez votre choix ? N/D (N)"_cp);
  return AskYesNo({}, 'N', 'D') == 'D';
}

void ReadTarget(double& y) {
  ReadRealAt(1, 12, "ENTRER La Valeur de f(x) :"_cp, y);
  crt().GotoXY(1, kResultLine);
  crt().WriteLn(calc_text::kPleaseWait);
}

// One calculation, up to its result line (or the bounds error).
void SolveOnce(const RealFunction& f, SolveValues& v) {
  OfferGraph();
  ShowSolveScreen();
  const bool bisection = ChoosesBisection();
  ShowSolveScreen();

  int16_t status = 0;
  if (bisection) {
    ReadRealAt(1, 10, "DICHOTOMIE : ENTRER La borne Inferieure :"_cp, v.a);
    ReadRealAt(1, 11, "DICHOTOMIE : ENTRER La borne Superieure :"_cp, v.b);
    if (!(v.b > v.a)) {
      crt().GotoXY(1, kResultLine);
      crt().Write(calc_text::kBoundsError);
      return;
    }
    ReadTarget(v.y);
    BisectionSolve(f, v.a, v.b, v.y, status);
    if (status == 0) v.x = (v.a + v.b) / 2;
  } else {
    ReadRealAt(1, 11, "NEWTON : ENTRER La Valeur de Départ :"_cp, v.x);
    ReadTarget(v.y);
    NewtonSolve(f, v.x, v.y, status);
  }
  // The target is shown, not a recomputed F(x).
  WriteResultLine(kResultLine, status,
                  "f(" + FormatRealTrimmed(v.x) + ") =" + FormatRealTrimmed(v.y));
}

}  // namespace

void SolveCommand() {
  const RealFunction f = CurrentFunction();
  SolveValues values;
  do {
    SolveOnce(f, values);
  } while (WantsAnotherCalculation(false));
}

}  // namespace korvelan
