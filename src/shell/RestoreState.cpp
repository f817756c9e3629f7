#include "shell/RestoreState.h"

#include <cstdint>

#include "formula/Compiler.h"
#include "output/PrinterSetup.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "state/StateFiles.h"

namespace korvelan {

namespace {

// The title screen stays up this long while the state is read.
constexpr int kTitlePause_ms = 2000;

}  // namespace

void RestoreState() {
  AppState& state = App();
  timer().Delay(kTitlePause_ms);
  ReadStateFiles(state);

  // An empty or faulty formula simply leaves F unusable, which the flags
  // already say: the error is not looked at here.
  int16_t error = 0;
  CompileFunction(state.FormulaText, state.CoefficientCount, error);

  LoadPrinterSetup();
}

}  // namespace korvelan
