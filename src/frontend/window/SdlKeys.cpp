#include "frontend/window/SdlKeys.h"

#include "platform/Cp437.h"
#include "platform/Keyboard.h"

namespace korvelan::window {

namespace {

using Kind = BiosKey::Kind;

constexpr BiosKey Char(uint8_t code) {
  return {Kind::kChar, code};
}
constexpr BiosKey Ext(uint8_t scan) {
  return {Kind::kExtended, scan};
}
constexpr BiosKey kNothing{};

// A key as the BIOS reported it alone and with Shift, Ctrl or Alt held
// (Alt wins over Ctrl, Ctrl over Shift, as on the PC).
struct KeyRow {
  SDL_Keycode sym;
  BiosKey plain, shift, ctrl, alt;
};

// The keys that type no character. Ctrl+Up and Ctrl+Down, Ctrl+Ins and
// Ctrl+Del are the enhanced keyboard's codes.
constexpr KeyRow kControlKeys[] = {
    {SDLK_F1, Ext(0x3B), Ext(0x54), Ext(0x5E), Ext(0x68)},
    {SDLK_F2, Ext(0x3C), Ext(0x55), Ext(0x5F), Ext(0x69)},
    {SDLK_F3, Ext(0x3D), Ext(0x56), Ext(0x60), Ext(0x6A)},
    {SDLK_F4, Ext(0x3E), Ext(0x57), Ext(0x61), Ext(0x6B)},
    {SDLK_F5, Ext(0x3F), Ext(0x58), Ext(0x62), Ext(0x6C)},
    {SDLK_F6, Ext(0x40), Ext(0x59), Ext(0x63), Ext(0x6D)},
    {SDLK_F7, Ext(0x41), Ext(0x5A), Ext(0x64), Ext(0x6E)},
    {SDLK_F8, Ext(0x42), Ext(0x5B), Ext(0x65), Ext(0x6F)},
    {SDLK_F9, Ext(0x43), Ext(0x5C), Ext(0x66), Ext(0x70)},
    {SDLK_F10, Ext(0x44), Ext(0x5D), Ext(0x67), Ext(0x71)},
    {SDLK_F11, Ext(0x85), Ext(0x87), Ext(0x89), Ext(0x8B)},
    {SDLK_F12, Ext(0x86), Ext(0x88), Ext(0x8A), Ext(0x8C)},
    {SDLK_HOME, Ext(0x47), Ext(0x47), Ext(0x77), Ext(0x97)},
    {SDLK_UP, Ext(0x48), Ext(0x48), Ext(0x8D), Ext(0x98)},
    {SDLK_PAGEUP, Ext(0x49), Ext(0x49), Ext(0x84), Ext(0x99)},
    {SDLK_LEFT, Ext(0x4B), Ext(0x4B), Ext(0x73), Ext(0x9B)},
    {SDLK_RIGHT, Ext(0x4D), Ext(0x4D), Ext(0x74), Ext(0x9D)},
    {SDLK_END, Ext(0x4F), Ext(0x4F), Ext(0x75), Ext(0x9F)},
    {SDLK_DOWN, Ext(0x50), Ext(0x50), Ext(0x91), Ext(0xA0)},
    {SDLK_PAGEDOWN, Ext(0x51), Ext(0x51), Ext(0x76), Ext(0xA1)},
    {SDLK_INSERT, Ext(0x52), Ext(0x52), Ext(0x92), Ext(0xA2)},
    {SDLK_DELETE, Ext(0x53), Ext(0x53), Ext(0x93), Ext(0xA3)},
    {SDLK_RETURN, Char(13), Char(13), Char(10), Ext(0x1C)},
    {SDLK_KP_ENTER, Char(13), Char(13), Char(10), Ext(0xA6)},
    {SDLK_ESCAPE, Char(27), Char(27), Char(27), Ext(0x01)},
    {SDLK_TAB, Char(9), Ext(0x0F), Ext(0x94), Ext(0xA5)},
    {SDLK_BACKSPACE, Char(8), Char(8), Char(127), Ext(0x0E)},
};

// The keypad without Num Lock: the editing keys it is labelled with.
struct KeypadRow {
  SDL_Keycode sym;
  SDL_Keycode as;
};
constexpr KeypadRow kKeypad[] = {
    {SDLK_KP_7, SDLK_HOME},        {SDLK_KP_8, SDLK_UP},       {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_4, SDLK_LEFT},        {SDLK_KP_6, SDLK_RIGHT},    {SDLK_KP_1, SDLK_END},
    {SDLK_KP_2, SDLK_DOWN},        {SDLK_KP_3, SDLK_PAGEDOWN}, {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
};

// The character keys of the main block that are not letters, with Alt and
// with Ctrl (most had no Ctrl code).
struct CharKeyRow {
  SDL_Keycode sym;
  BiosKey ctrl, alt;
};
constexpr CharKeyRow kCharKeys[] = {
    {SDLK_1, kNothing, Ext(0x78)},
    {SDLK_2, Ext(0x03), Ext(0x79)},
    {SDLK_3, kNothing, Ext(0x7A)},
    {SDLK_4, kNothing, Ext(0x7B)},
    {SDLK_5, kNothing, Ext(0x7C)},
    {SDLK_6, Char(0x1E), Ext(0x7D)},
    {SDLK_7, kNothing, Ext(0x7E)},
    {SDLK_8, kNothing, Ext(0x7F)},
    {SDLK_9, kNothing, Ext(0x80)},
    {SDLK_0, kNothing, Ext(0x81)},
    {SDLK_MINUS, Char(0x1F), Ext(0x82)},
    {SDLK_EQUALS, kNothing, Ext(0x83)},
    {SDLK_LEFTBRACKET, Char(0x1B), Ext(0x1A)},
    {SDLK_RIGHTBRACKET, Char(0x1D), Ext(0x1B)},
    {SDLK_SEMICOLON, kNothing, Ext(0x27)},
    {SDLK_QUOTE, kNothing, Ext(0x28)},
    {SDLK_BACKQUOTE, kNothing, Ext(0x29)},
    {SDLK_BACKSLASH, Char(0x1C), Ext(0x2B)},
    {SDLK_COMMA, kNothing, Ext(0x33)},
    {SDLK_PERIOD, kNothing, Ext(0x34)},
    {SDLK_SLASH, kNothing, Ext(0x35)},
};

BiosKey ControlKey(const KeyRow& row, uint16_t mod) {
  if (mod & KMOD_ALT) return row.alt;
  if (mod & KMOD_CTRL) return row.ctrl;
  if (mod & KMOD_SHIFT) return row.shift;
  return row.plain;
}

const KeyRow* FindControlKey(SDL_Keycode sym) {
  for (const KeyRow& row : kControlKeys)
    if (row.sym == sym) return &row;
  return nullptr;
}

}  // namespace

BiosKey BiosKeyOfKeyDown(SDL_Keycode sym, uint16_t mod) {
  if (!(mod & KMOD_NUM)) {
    for (const KeypadRow& row : kKeypad)
      if (row.sym == sym) sym = row.as;
  }
  if (const KeyRow* row = FindControlKey(sym)) return ControlKey(*row, mod);

  // Keys that type characters: the text event brings the character, unless
  // Ctrl or the left Alt makes a code of its own. The right Alt is AltGr.
  const bool alt = (mod & KMOD_LALT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0 && !(mod & KMOD_RALT);
  if (!alt && !ctrl) return kNothing;
  if (sym >= SDLK_a && sym <= SDLK_z) {
    if (alt) return Ext(AltScanCode(static_cast<char>(sym)));
    return Char(static_cast<uint8_t>(sym - SDLK_a + 1));
  }
  for (const CharKeyRow& row : kCharKeys)
    if (row.sym == sym) return alt ? row.alt : row.ctrl;
  return kNothing;
}

std::string TextInputToCp437(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    int b = UnicodeToCp437(DecodeUtf8(utf8, i));
    // The glyphs of the control range would type control codes (Ctrl+A for
    // a smiley): only what a key of the PC typed gets through.
    if (b < 0x20 || b == 0x7F) continue;
    out += static_cast<char>(b);
  }
  return out;
}

}  // namespace korvelan::window
