#include "shell/Dispatch.h"

#include "shell/DispatchTable.h"
#include "shell/Menu.h"
#include "state/AppState.h"
#include "state/ShutdownState.h"
#include "state/StateFiles.h"
#include "ui/Feedback.h"

namespace korvelan {

CommandOutcome DispatchCommand(int code) {
  const DispatchEntry* entry = FindDispatchEntry(code);
  if (entry == nullptr) return {static_cast<int16_t>(code), 0, false, false};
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
  return {entry->returns, entry->close_menu, entry->mouse_setup_after, false};
}

}  // namespace korvelan
