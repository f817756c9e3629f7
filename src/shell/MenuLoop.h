#pragma once
// The menu loop's outside: it reads the events the menu step waits for (the
// mouse, the keys, the end of a dispatched command) and performs the actions
// the step gives (shell/MenuStep.h). Its last state can be looked at.

#include "shell/MenuStep.h"

namespace korvelan {

// The menu state after the loop's last step (the start state before the
// first loop), for the tests.
const MenuState& MenuRun();
// The record of the last run back to its start value (for tests).
void ResetMenuRun();

// Ends the menu loop once the running command returns ("FIN DE KORVELAN").
void EndMenuLoop();

// Mouse limits, the ▲ text cursor, its start at (5, 5), and the text cursor
// at (1, 1): done when the menu starts and after every command.
void SetUpMenuMouse();

}  // namespace korvelan
