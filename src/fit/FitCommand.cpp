#include "fit/FitCommand.h"

#include <algorithm>
#include <span>
#include <string>

#include "fit/CompiledFormulaModel.h"
#include "fit/FitMessages.h"
#include "fit/FitResults.h"
#include "fit/LeastSquaresEngine.h"
#include "fit/LevenbergMarquardtEngine.h"
#include "fit/StatisticsPage.h"
#include "formula/CompiledFormula.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "platform/Real6.h"
#include "state/AppState.h"
#include "state/ShutdownState.h"
#include "state/StateFiles.h"
#include "ui/Input.h"
#include "ui/NumberDisplay.h"

namespace korvelan {

namespace {

constexpr size_t kMessageWidth = 80;

void WaitForKeyOrClick() {
  while (!PollInput()) {
  }
}

// The screen of a fatal status; the coefficients stay as they were.
void ShowFatalError(FitStatus status) {
  crt().Write("ERREUR FATALE DE CALCUL de code :"_cp);
  crt().WriteLn(std::to_string(status.number));
  std::string message = FitStatusText(status);
  if (message.size() > kMessageWidth) message.resize(kMessageWidth);
  crt().WriteLn(message);
  crt().WriteLn("IL FAUT VERIFIER LA TABLE DE POINT"_cp);
  crt().WriteLn("OU MODIFIER LES COEFFICIENTS"_cp);
  App().FitState = fit_state::kFailed;
  WayOutReached();
  crt().WriteLn();
  crt().WriteLn("Taper une touche"_cp);
  WaitForKeyOrClick();
}

}  // namespace

void FitCommandWith(const FitModel& model, int16_t method) {
  AppState& app = App();
  // The state file records FitState 1 while the fit runs.
  MarkFitStale(app);
  app.ReservedFlag = 1;
  SaveState();
  app.FitState = fit_state::kAccepted;

  FitStatus status;
  const int16_t limit =
      method == kLevenbergMarquardtMethod ? kLevenbergMarquardtPassLimit : kLeastSquaresPassLimit;
  crt().ClrScr();
  crt().WriteLn("Ajustement des coefficients"_cp);

  const int16_t count = std::clamp<int16_t>(app.CoefficientCount, 0, kMaxCoefficients);
  // The working state numbers the coefficients 1..6, the engines' block 0..5.
  CoefficientBlock working{};
  std::copy_n(app.Coefficients.begin() + 1, count, working.begin());
  const size_t n = static_cast<size_t>(std::clamp<int>(app.PointCount, 0, kMaxPoints));
  const FitProblem problem{
      model, FitPoints{std::span(app.PointX).subspan(1, n), std::span(app.PointY).subspan(1, n)},
      AdjustedFromFixed(app.CoefficientFixed, count)};

  // The engines' distance becomes FitDistance in every case; it is shown
  // only while FitState is 0. What they return is always finite.
  const EngineOptions options{limit};
  FitSummary summary;
  if (method == kLevenbergMarquardtMethod) {
    summary = LevenbergMarquardtEngine(problem, working, options);
    if (IsConverged(summary.status)) WriteCriterionLines(summary);
  } else {
    summary = LeastSquaresEngine(problem, working, options);
  }
  // A finite distance may still be beyond the 6-byte reals of the state
  // file: it is kept as the largest of them, as the editors keep a value.
  app.FitDistance = std::clamp(summary.distance, -kReal6Max, kReal6Max);
  status = summary.status;

  crt().ClrScr();
  if (app.BeepAfterCalc) CompletionTones();
  if (IsConverged(status)) {
    crt().WriteLn("AJUSTEMENT REALISE CORRECTEMENT"_cp);
  } else if (IsDoubtful(status)) {
    crt().WriteLn("AJUSTEMENT REALISE MAIS DOUTEUX"_cp);
  } else {
    ShowFatalError(status);
    return;
  }

  ShowFitResults(2, working, count, app.CoefficientFixed, app.FitDistance);
  // F2 shows the statistics of the fit where the command waits below.
  const StatisticsRequest statistics{problem, working, count, app.FitDistance};

  bool asked = false;
  if (IsDoubtful(status)) {
    asked = true;
    crt().WriteLn("Voulez vous conserver cet ajustement douteux ? O/N [O] "_cp);
    if (AskYesNoOfferingStatistics(statistics) == 'N')
      app.FitState = fit_state::kFailed;
    else
      status = EngineStatus(fitstatus::kConverged);
  }
  if (IsConverged(status)) std::copy_n(working.begin(), count, app.Coefficients.begin() + 1);
  WayOutReached();  // the verdict is in AppState: what the fit leaves
  if (!asked) {
    crt().WriteLn("Taper une touche"_cp);
    WaitOfferingStatistics(statistics);
  }
}

void FitCommand(int16_t method) {
  FitCommandWith(CompiledFormulaModel(TheCompiledFormula()), method);
}

}  // namespace korvelan
