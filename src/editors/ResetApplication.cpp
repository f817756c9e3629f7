#include "editors/ResetApplication.h"

#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

// The equation texts, OdeOrder, DefaultDrive, FitDistance and the settings
// survive a reset.
void EraseWork(AppState& app) {
  app.FunctionMissing = 1;
  app.CoefficientsMissing = 1;
  app.PointsMissing = 1;
  MarkFitStale(app);
  app.ReservedFlag = 1;
  app.CoefficientCount = 0;
  app.FormulaText.clear();
  app.PointCount = 0;
  app.PointX.fill(0);
  app.PointY.fill(0);
  for (int k = 1; k <= kMaxCoefficients; ++k) {
    app.Coefficients[k] = 1.0;
    app.CoefficientFixed[k] = 0;
  }
}

}  // namespace

void ResetApplication() {
  crt().ClrScr();
  crt().Write("Voulez vous Reellement Effacer Le travail fait ? O/N [N] ");
  // A key answers, never the mouse: a stray click cannot erase the work.
  const uint8_t key = ReadKeyCode();
  if (key == 'O' || key == 'o') EraseWork(App());
}

}  // namespace korvelan
