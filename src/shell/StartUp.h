#pragma once
// shell/: the top of the program: start-up and shutdown, the menu bar, its
// loop and the dispatch of every command; nothing below includes it.
//
// The life of a run: start-up, the menu loop, shutdown.

#include <string>
#include <vector>

namespace korvelan {

// True when the first parameter is exactly "/s" or "/S": the run then starts
// with the three tones after a fit.
bool BeepSwitchGiven(const std::vector<std::string>& args);

// The exit status a front-end gives a run that an outside request ended
// (128 + the signal), 0 when it has none to give.
using OutsideEndStatus = int (*)();

// Runs the program: title screen, mouse, the saved state, the menu until
// "FIN DE KORVELAN", the state saved again. `args` are the program's own
// parameters (without the program name). Gives the exit code: 0, or 1 when
// the state could not be saved (the user was told and pressed a key). A run
// ended from outside exits with what `outside_end_status` gives once the
// state is saved, with 1 when it could not be.
int StartUp(const std::vector<std::string>& args, OutsideEndStatus outside_end_status = nullptr);

}  // namespace korvelan
