#pragma once
// The main menu: the loop that draws the bar and its pull-down menus, reads
// keys and clicks, and hands the chosen MenuCode to Dispatch; and the two
// small services commands share with it.

namespace korvelan {

// Runs the menu until "FIN DE KORVELAN" (109) or Alt+F4.
void MainLoop();

// Writes the BEL character: the only reaction to a refused command or move.
void Beep();

// Row 23 of the menu screen becomes "OPERATION EN COURS - VEUILLEZ
// PATIENTER" and the menu screen is shown: the sign that a command starts.
void BusyBanner();

}  // namespace korvelan
