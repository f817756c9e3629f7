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

// Runs the program: title screen, mouse, the saved state, the menu until
// "FIN DE KORVELAN", the state saved again. `args` are the program's own
// parameters (without the program name). Gives the exit code, 0.
int StartUp(const std::vector<std::string>& args);

}  // namespace korvelan
