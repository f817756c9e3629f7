#pragma once
// The text screens the graphic outputs share: the confirmation asked before
// an output from the main menu, the screen that stays while it runs, and the
// report of a failure, which leaves the graphics screen for the text screen
// and comes back to it when the output was started from the graph viewer.

#include <initializer_list>
#include <string_view>

namespace korvelan {

// Clears the screen, writes `title` at `title_column` of row 12 and asks
// "Confirmez vous ? O/N [N]:" at column 27 of row 13; a left click answers
// O, a right click N. The answer comes back in upper case.
char ConfirmOutput(std::string_view title, int title_column);

// Clears the screen, writes `title` at `title_column` of row 12 and
// "VEUILLEZ PATIENTER SVP .." at column 27 of row 13.
void ShowOutputRunning(std::string_view title, int title_column);

// Leaves graphics mode when `from_graphics`, clears the screen, writes the
// lines and "taper une touche" one under the other, waits for a key or a
// click, and enters graphics mode again when `from_graphics`.
void ReportOutputFailure(std::initializer_list<std::string_view> lines, bool from_graphics);

}  // namespace korvelan
