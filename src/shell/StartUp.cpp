#include "shell/StartUp.h"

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

}  // namespace

bool BeepSwitchGiven(const std::vector<std::string>& args) {
  return !args.empty() && (args.front() == "/s" || args.front() == "/S");
}

int StartUp(const std::vector<std::string>& args) {
  AppState& state = App();
  Machine& machine = TheMachine();
  // Until the saved state is back in memory, an outside request to end must
  // not overwrite the state file with the empty state.
  machine.SetShutdownHook(nullptr);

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
  // Ended from outside, the program saves a state it could have been in
  // between two commands, never one half-way through a command.
  machine.SetShutdownHook([] {
    App() = StateForShutdown();
    SaveState();
  });

  crt().ClrScr();
  crt().HighVideo();
  MainLoop();
  SaveState();

  crt().ClrScr();
  crt().SetTextAttr(attr_at_start);
  return 0;
}

}  // namespace korvelan
