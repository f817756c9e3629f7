#pragma once
// Entry into and exit from graphics mode. The drivers and fonts the program
// carries are registered again before every entry; one that cannot be
// registered ends the program with its name and the library's message.

#include <cstdint>

namespace korvelan {

// The graphics state InitGraph fills in (driver 0 asks for detection).
struct GraphicsState {
  int GraphDriver = 0;
  int GraphMode = 0;
};
GraphicsState& TheGraphicsState();

// Registers the drivers and fonts, then enters the detected graphics mode;
// the mouse then counts in screen pixels. The result of the initialisation
// is not examined: without an adapter the drawing that follows shows nothing.
void OpenGraphics();

// Back to text mode, text in high intensity, the mouse in text units again.
// Harmless when graphics mode is already left.
void CloseGraphics();

}  // namespace korvelan
