#include "shell/Dispatch.h"

#include "shell/DispatchTable.h"
#include "shell/Menu.h"
#include "shell/MenuLoop.h"
#include "shell/MenuModel.h"
#include "state/AppState.h"
#include "state/ShutdownState.h"
#include "state/StateFiles.h"
#include "ui/Feedback.h"

namespace korvelan {

namespace {

// The submenu that CurrentMenuCode opens, or 0.
int SubmenuOf(int code) {
  for (int k = 1; k <= kMenuCount; ++k)
    if (TheMenuBar()[k].ParentCode == code) return k;
  return 0;
}

}  // namespace

int Dispatch() {
  MenuRunState& run = MenuRun();
  const int submenu = SubmenuOf(run.CurrentMenuCode);
  if (submenu != 0 && run.OpenDepth + 1 < kMaxOpenDepth) {
    run.ParentStack[run.OpenDepth] = run.CurrentMenuCode;
    ++run.OpenDepth;
    run.ParentStack[run.OpenDepth] = static_cast<int16_t>(submenu * 100 + 1);
    run.CurrentBarMenu = submenu;
    run.CurrentMenuCode = static_cast<int16_t>(submenu * 100 + 1);
    return run.CurrentMenuCode;
  }

  const DispatchEntry* entry = FindDispatchEntry(run.CurrentMenuCode);
  if (entry == nullptr) return run.CurrentMenuCode;
  if (entry->refused != nullptr && entry->refused(App())) {
    Beep();
  } else {
    BusyBanner();
    if (entry->save_state_first) SaveState();
    // An end of the program while the command runs saves the state it found,
    // or what the command says its way out would leave.
    CommandStarts();
    entry->command();
    CommandEnds();
  }
  if (entry->close_menu != 0) CloseMenu(entry->close_menu);
  if (entry->mouse_setup_after) SetUpMenuMouse();
  return entry->returns;
}

}  // namespace korvelan
