#pragma once
// The menu commands that belong to the shell itself.

namespace korvelan {

// 109 "FIN DE KORVELAN": the menu loop ends.
void QuitCommand();
// 503: the three tones after a fit on or off; the item text follows.
void ToggleBeepCommand();
// 504: reals always in exponent form, or by magnitude; the item text follows.
void ToggleExponentCommand();

}  // namespace korvelan
