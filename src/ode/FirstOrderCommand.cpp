#include "ode/FirstOrderCommand.h"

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

namespace korvelan {

namespace {

constexpr int kY0Row = 7;
constexpr int kFinenessRow = 9;
constexpr int kIntervalRow = 11;

}  // namespace

void SolveFirstOrderCommand() {
  if (!ConfirmErase()) return;
  CompiledFormula equation;
  ShowEquationLine("Y'="_cp, AskXyzEquation("entrer l'equation differentielle : Y'="_cp,
                                            App().OdeText1, equation));
  OdeGrid grid;
  AskInterval(grid);
  double y0 = 0;
  AskReal(kY0Row, "entrer la valeur initiale Y0 ?"_cp, y0);
  AskFineness(kFinenessRow, grid);
  AskIntervalCount(kIntervalRow, "entrer le nombre de point (<=98 ?"_cp, grid);

  const FirstOrderSlope slope = [&equation](double x, double y, int16_t& status) {
    return EvaluateCompiled(equation, 0, x, y, 0, kUnreachableBlock, status);
  };
  // The flags change with the table, never while the questions are asked.
  BeginEquationRun();
  StoreSolution(IntegrateFirstOrder(slope, grid, y0));
}

}  // namespace korvelan
