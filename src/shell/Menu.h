#pragma once
// The main menu: the loop that draws the bar and its pull-down menus, reads
// keys and clicks, and hands the chosen MenuCode to Dispatch.

namespace korvelan {

// Runs the menu until "FIN DE KORVELAN" (109) or Alt+F4.
void MainLoop();

}  // namespace korvelan
