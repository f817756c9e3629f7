#pragma once
// The two signs every command may give: the beep of a refused key or move,
// and the busy banner of a command that starts.

#include "ui/MenuCells.h"

namespace korvelan {

// Writes the BEL character: the only reaction to a refused command or move.
void Beep();

// Row 23 in inverse video with "OPERATION EN COURS - VEUILLEZ PATIENTER".
void ComposeBusyBanner(MenuCells& cells);

// Row 23 of the menu screen becomes the busy text and the menu screen is
// shown: the sign that a command starts.
void BusyBanner();

}  // namespace korvelan
