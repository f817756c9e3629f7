#pragma once
// The full-screen editor of F(x): the formula as two rows of 50 characters
// in a frame, the key box, the mode, and with a mouse the " FIN " button.

#include <string>

namespace korvelan {

// Edits `text` (CP437, at most 255 characters) on a cleared screen until
// Enter, Esc or Ctrl-Z (or, with a mouse, a click on " FIN " or the right
// button); the text comes back as edited, without its trailing blanks, and
// the screen is left cleared.
void FormulaEditor(std::string& text);

}  // namespace korvelan
