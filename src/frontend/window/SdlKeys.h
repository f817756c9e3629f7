#pragma once
// What the PC keyboard buffer held for a key pressed in the window. SDL
// reports a press twice for most keys: SDL_KEYDOWN names the key, and
// SDL_TEXTINPUT gives the character it typed in the user's layout (dead keys
// and AltGr included). Characters are taken from the text, as CP437; the keys
// that type no character (Enter, Esc, Tab, Backspace, F1..F12, arrows,
// Home/End/PgUp/PgDn, Ins/Del, the keypad without Num Lock) and the Ctrl and
// Alt combinations are taken from SDL_KEYDOWN: the table in SdlKeys.cpp names
// the PC key of each SDL key, the PC key table gives its codes.
// Pure functions, no SDL call.

#include <SDL_keycode.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/PcKeys.h"

namespace korvelan::window {

// One key as the BIOS buffer holds it (see platform/PcKeys.h).
using BiosKey = korvelan::BiosKey;

// The BIOS key for an SDL_KEYDOWN of `sym` with modifiers `mod` (SDL's
// KMOD_ bits). kNone when the character arrives as text instead, or when
// the PC had no code for the combination. The left Alt key is Alt; the right
// one is AltGr for the keys that type characters (the text gives them) and
// Alt for the others (Alt+F4 with either).
BiosKey BiosKeyOfKeyDown(SDL_Keycode sym, uint16_t mod);

// The CP437 bytes of the UTF-8 text of an SDL_TEXTINPUT event; characters
// without a CP437 form and control codes are left out.
std::string TextInputToCp437(std::string_view utf8);

}  // namespace korvelan::window
