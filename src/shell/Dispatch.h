#pragma once
// Runs the command of a chosen MenuCode.

#include "shell/MenuStep.h"

namespace korvelan {

// Runs the command of `code` from the dispatch table after the availability
// check (a refused command only beeps), and gives what the menu does next:
// the code it goes on from (menu r div 100, item r mod 100; 0 = the bar), the
// submenu to close, whether the mouse is set up again. A code that is not in
// the table gives itself and nothing else. (Opening a submenu is the menu
// step's business.)
CommandOutcome DispatchCommand(int code);

}  // namespace korvelan
