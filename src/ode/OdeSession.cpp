#include "ode/OdeSession.h"

#include <cstddef>

#include "formula/Compiler.h"
#include "ode/OdePrompts.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "platform/Real6.h"
#include "state/AppState.h"
#include "ui/FieldInput.h"
#include "ui/Input.h"

namespace korvelan {

bool ConfirmErase() {
  crt().ClrScr();
  crt().GotoXY(1, 1);
  crt().Write("Vous allez effacer l'ancien calcul : confirmez vous : [N]"_cp);
  const uint8_t key = ReadKeyCode();
  return key == 'O' || key == 'o';
}

// Must come before StoreSolution, which sets PointsMissing only for an empty solution and relies
// on the 0 written here otherwise.
void BeginEquationRun() {
  AppState& app = App();
  MarkFitStale(app);
  app.ReservedFlag = 1;
  app.PointsMissing = 0;
}

bool CompileEquation(const std::string& equation, EquationCompiler compile, CompiledFormula& into,
                     std::string& normalised) {
  normalised = equation;
  int16_t count = 0;  // the equation's letters, not F's coefficients
  int16_t error = 0;
  compile(into, normalised, count, error);
  return error == 0;
}

void StoreSolution(const OdeSolution& solution) {
  AppState& app = App();
  const int count = solution.count;
  app.PointCount = static_cast<int16_t>(count);
  for (int k = 0; k < count; ++k) {
    // The table is filled from index 1 while the solution counts from 0, so 98 intervals give 99
    // points at indices 1 to 99.
    const size_t point = static_cast<size_t>(k + 1);
    app.PointX[point] = RoundToReal6(solution.x[static_cast<size_t>(k)]);
    app.PointY[point] = RoundToReal6(solution.y[static_cast<size_t>(k)]);
  }
  // The integrator records the start point before its first step, so a failure in the first
  // interval still leaves one point and does not get here.
  if (count == 0) app.PointsMissing = 1;
}

std::string AskXyzEquation(std::string_view prompt, std::string& stored, CompiledFormula& into) {
  constexpr int kEquationRow = 10;
  std::string equation;
  do {
    crt().ClrScr();
    crt().GotoXY(kOdePromptColumn, kEquationRow);
    crt().Write(prompt);
    int16_t error = 0;
    ReadLine(stored, error);
  } while (!CompileEquation(stored, CompileEquationXYZ, into, equation));
  return equation;
}

}  // namespace korvelan
