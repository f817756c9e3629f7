#include "ode/NthOrderCommand.h"

#include <array>
#include <cstdint>
#include <string>

#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "ode/OdePrompts.h"
#include "ode/OdeSession.h"
#include "ode/RungeKutta.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/FieldInput.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

constexpr int kOrderRow = 5;
constexpr int kLettersRow = 10;
constexpr int kEquationRow = 11;
constexpr int kY0Row = 7;
constexpr int kDerivativeRow = 8;
constexpr int kHigherValueRowOffset = 7;  // y(k)(0) at row k + 7
constexpr int kFinenessRow = 11;
constexpr int kIntervalRow = 13;
constexpr int kStoredRow = 15;
constexpr int16_t kMinOrder = 2;

std::string OrderText(int order) {
  return std::to_string(order);
}

std::string LeftSide(int order) {
  return "Y(" + OrderText(order) + std::string(") ="_cp);
}

// Nothing typed (or 0) keeps the current order, unless the equation is a
// single blank; a new order empties the equation, which was not typed for it.
int16_t AskOrder() {
  AppState& app = App();
  std::string prompt;
  prompt.append("Entrer l'Ordre n ? (rien = même ordre : "_cp);
  prompt.append(OrderText(app.OdeOrder));
  prompt.append(" ) :"_cp);
  for (;;) {
    crt().GotoXY(kOdePromptColumn, kOrderRow);
    crt().Write(prompt);
    int16_t order = 0;
    int16_t error = 0;
    ReadInteger(order, error);
    if (error != 0) continue;
    if (order == 0 && app.OdeTextN != " ") order = app.OdeOrder;
    if (order < kMinOrder || order > kMaxOdeOrder) continue;
    if (order != app.OdeOrder) app.OdeTextN.clear();
    app.OdeOrder = order;
    return order;
  }
}

// Until it compiles into `into`; gives the normalised equation.
std::string AskEquation(int order, CompiledFormula& into) {
  AppState& app = App();
  std::string equation;
  do {
    crt().ClrScr();
    crt().GotoXY(kOdePromptColumn, kLettersRow);
    crt().Write("( avec Y=A : Y'=B : Y''=C : Y(3)=D ... ect)"_cp);
    crt().GotoXY(kOdePromptColumn, kEquationRow);
    crt().Write("entrer l'equation differentielle  : Y( "_cp);
    crt().Write(OrderText(order));
    crt().WriteLn(") = "_cp);
    int16_t error = 0;
    ReadLine(app.OdeTextN, error);
  } while (!CompileEquation(app.OdeTextN, CompileEquationFree, into, equation));
  return equation;
}

// y(0), y'(0), then y(k)(0) for k = 2..n-1 at row k + 7; from order 5 on
// the last of them share rows with the questions that follow.
void AskInitialValues(int order, double* initial) {
  AskReal(kY0Row, "entrer la valeur initiale Y0 ?"_cp, initial[0]);
  AskReal(kDerivativeRow, "entrer la valeur initiale Y'(0) ?"_cp, initial[1]);
  for (int k = 2; k < order; ++k) {
    std::string prompt;
    prompt.append("entrer la valeur initiale Y("_cp);
    prompt.append(OrderText(k));
    prompt.append(") (0) ?"_cp);
    AskReal(k + kHigherValueRowOffset, prompt, initial[k]);
  }
}

// nn, 1..n (0 is taken as 1): the point table keeps y(nn-1).
int AskStoredComponent(int order) {
  std::string prompt;
  prompt.append("selectionner l' ordre visualise Y(nn-1) (nn=< "_cp);
  prompt.append(OrderText(order));
  prompt.append(") [nn=1]"_cp);
  int16_t stored = 1;
  do {
    AskInteger(kStoredRow, prompt, stored);
  } while (stored < 0 || stored > order);
  return stored == 0 ? 1 : stored;
}

}  // namespace

void SolveNthOrderCommand() {
  if (!ConfirmErase()) return;
  // The equation last used, with the order it was typed for.
  ShowEquationLine(LeftSide(App().OdeOrder), App().OdeTextN);
  const int order = AskOrder();
  CompiledFormula compiled;
  const std::string equation = AskEquation(order, compiled);

  ShowEquationLine(LeftSide(order), equation);
  OdeGrid grid;
  AskInterval(grid);
  std::array<double, kMaxOdeOrder> initial{};
  AskInitialValues(order, initial.data());
  AskFineness(kFinenessRow, grid);
  AskIntervalCount(kIntervalRow, "entrer le nombre de point (n <=98) ?"_cp, grid);
  const int stored = AskStoredComponent(order);

  // The trial values y, y', ... are the value block A..F; Y and Z read 0.
  const NthOrderSlope slope = [&compiled](double x, const double* values, int16_t& status) {
    return EvaluateCompiled(compiled, 0, x, 0, 0, values, status);
  };
  const OdeInterruption key_or_click = [] { return PollInput(); };
  // The flags change with the table, never while the questions are asked.
  BeginEquationRun();
  StoreSolution(IntegrateNthOrder(order, slope, grid, initial.data(), stored, key_or_click));
}

}  // namespace korvelan
