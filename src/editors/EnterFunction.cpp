#include "editors/EnterFunction.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "editors/FormulaEditor.h"
#include "formula/Compiler.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

constexpr size_t kMessageWidth = 80;

// Shown on the cleared screen the editor leaves behind; a key or a click
// of either button goes back to the editor.
void ShowCompileError(int16_t number) {
  crt().GotoXY(5, 22);
  crt().Write("Erreur ");
  crt().WriteInt(number);
  crt().Write(" a la compilation");
  std::string message = CompileErrorText(number);
  if (message.size() > kMessageWidth) message.resize(kMessageWidth);
  crt().GotoXY(1, 23);
  crt().Write(message);
  crt().GotoXY(5, 24);
  crt().Write("Taper une touche");
  while (!PollInput()) {
  }
}

}  // namespace

void EnterFunctionCommand() {
  AppState& state = App();
  const int16_t old_count = state.CoefficientCount;
  if (state.FunctionMissing == 1) state.FormulaText.clear();
  MarkFitStale(state);
  state.ReservedFlag = 1;
  state.FunctionMissing = 0;

  int16_t error = 0;
  do {
    FormulaEditor(state.FormulaText);
    if (state.FormulaText.empty()) {
      error = 0;
      state.FunctionMissing = 1;
      state.CoefficientCount = 0;
    } else {
      CompileFunction(state.FormulaText, state.CoefficientCount, error);
      if (error != 0) ShowCompileError(error);
    }
  } while (error != 0);

  // Coefficients already in use keep their values and flags.
  const int16_t new_count = std::min<int16_t>(state.CoefficientCount, kMaxCoefficients);
  for (int k = std::max<int>(old_count, 0) + 1; k <= new_count; ++k) {
    state.Coefficients[static_cast<size_t>(k)] = 1.0;
    state.CoefficientFixed[static_cast<size_t>(k)] = 0;
  }
  state.CoefficientsMissing = state.FunctionMissing;
}

}  // namespace korvelan
