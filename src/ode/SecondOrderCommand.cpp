#include "ode/SecondOrderCommand.h"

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
constexpr int kDerivativeRow = 9;
constexpr int kFinenessRow = 11;
constexpr int kIntervalRow = 13;

}  // namespace

void SolveSecondOrderCommand() {
  if (!ConfirmErase()) return;
  CompiledFormula equation;
  ShowEquationLine("Y''="_cp,
                   AskXyzEquation("entrer l'equation differentielle ( avec Y'=Z ) : Y''= "_cp,
                                  App().OdeText2, equation));
  OdeGrid grid;
  AskInterval(grid);
  double y0 = 0;
  AskReal(kY0Row, "entrer la valeur initiale Y0 ?"_cp, y0);
  double dy0 = 0;
  AskReal(kDerivativeRow, "entrer la valeur initiale Y'(0) ?"_cp, dy0);
  AskFineness(kFinenessRow, grid);
  AskIntervalCount(kIntervalRow, "entrer le nombre de point (<=98) ?"_cp, grid);

  const SecondOrderSlope slope = [&equation](double x, double y, double dy, int16_t& status) {
    return EvaluateCompiled(equation, 0, x, y, dy, kUnreachableBlock, status);
  };
  // The flags change with the table, never while the questions are asked.
  BeginEquationRun();
  StoreSolution(IntegrateSecondOrder(slope, grid, y0, dy0));
}

}  // namespace korvelan
