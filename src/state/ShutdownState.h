#pragma once
// The working state that an outside request to end the program (SIGTERM,
// SIGHUP, SIGINT, a closed terminal or window) saves. It must always be a
// state the program could have been in between two commands, whatever the
// running command is doing at that moment:
//
// - between two commands, the working state itself;
// - while a command runs, the state as the command found it (the menu
//   dispatch takes that copy before the command starts),
// - unless the command has said what its own way out would leave: a rule
//   applied to a copy of the working state (the point editor's exit rule),
//   or, once its changes are complete, the working state as it stands.

#include "state/AppState.h"

namespace korvelan {

// What a command's way out does to the working state, applied to a copy.
using WayOutRule = void (*)(AppState& state);

// The menu dispatch, around every command.
void CommandStarts();
void CommandEnds();

// The running command: from now on an end of the program saves what `rule`
// makes of the working state at that moment.
void SetWayOut(WayOutRule rule);
// The running command: its changes are complete, the working state as it
// stands is what its way out leaves.
void WayOutReached();

// The state to save for an end of the program at this moment.
AppState StateForShutdown();

}  // namespace korvelan
