#pragma once
// Turns the chosen MenuCode into a submenu or a command.

namespace korvelan {

// Opens the submenu of CurrentMenuCode when it has one (gives its first
// item's code), or runs its command from the dispatch table after the
// availability check: a refused command only beeps. Gives the code from
// which the menu loop goes on (menu r div 100, item r mod 100; 0 = the bar).
int Dispatch();

}  // namespace korvelan
