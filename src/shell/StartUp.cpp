#include "shell/StartUp.h"

#include "editors/EditorInput.h"
#include "platform/Machine.h"
#include "shell/Menu.h"
#include "shell/RestoreState.h"
#include "state/AppState.h"
#include "state/ShutdownState.h"
#include "state/StateFiles.h"
#include "ui/Input.h"
#include "ui/TitleScreen.h"

namespace korvelan {

namespace {

constexpr uint8_t kWhiteOnBlack = 0x0F;

// A run whose working state could not be saved does not end as a good one.
constexpr int kExitStateNotSaved = 1;
constexpr std::string_view kStateNotSavedText =
    "Erreur d'ecriture : etat du travail non sauvegarde (disque plein ou protege)";
constexpr char kStateNotSavedNotice[] =
    "KORVELAN : l'état du travail n'a pas pu être sauvegardé dans FONC-DE.F et EQUADIF.DEF "
    "(disque plein ou protégé).";

// After "FIN DE KORVELAN" or Alt+F4: the user sees that the state is lost
// before the screen goes.
int SaveStateBeforeTheEnd() {
  if (SaveState() == dos_error::kOk) return 0;
  crt().ClrScr();
  crt().WriteLn(kStateNotSavedText);
  crt().WriteLn("Taper une touche");
  WaitForKeyOrClick();
  return kExitStateNotSaved;
}

// After a signal the screen is going: the notice waits for the terminal.
// Ended from outside, the program saves a state it could have been in
// between two commands, never one half-way through a command.
OutsideEndStatus g_outside_end_status = nullptr;

void SaveStateOnRequestToEnd() {
  App() = StateForShutdown();
  if (SaveState() != dos_error::kOk) {
    TheMachine().SetExitStatus(kExitStateNotSaved, kStateNotSavedNotice);
    return;
  }
  if (g_outside_end_status == nullptr) return;
  if (const int status = g_outside_end_status(); status != 0)
    TheMachine().SetExitStatus(status, {});
}

}  // namespace

bool BeepSwitchGiven(const std::vector<std::string>& args) {
  return !args.empty() && (args.front() == "/s" || args.front() == "/S");
}

int StartUp(const std::vector<std::string>& args, OutsideEndStatus outside_end_status) {
  g_outside_end_status = outside_end_status;
  AppState& state = App();
  Machine& machine = TheMachine();
  // Until the saved state is back in memory, an outside request to end must
  // not overwrite the state file with the empty state.
  machine.SetShutdownHook(nullptr);
  dosFs().RemoveStaleTemporaryFiles();

  SetTextCursor(false);
  const uint8_t attr_at_start = crt().TextAttr();
  crt().SetTextAttr(kWhiteOnBlack);

  state.BeepAfterCalc = BeepSwitchGiven(args);
  TitleScreen();
  DetectMouse();
  state.PlotFunctionMode = 1;
  state.OdeText1.clear();
  state.OdeText2.clear();
  state.OdeTextN.clear();
  state.OdeOrder = 0;
  RestoreState();
  machine.SetShutdownHook(SaveStateOnRequestToEnd);

  crt().ClrScr();
  crt().HighVideo();
  MainLoop();
  const int code = SaveStateBeforeTheEnd();

  crt().ClrScr();
  crt().SetTextAttr(attr_at_start);
  return code;
}

}  // namespace korvelan
