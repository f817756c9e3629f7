#include "frontend/window/SdlKeys.h"

#include "platform/Cp437.h"

namespace korvelan::window {

namespace {

using pc_key_detail::Char;
using pc_key_detail::Ext;
constexpr BiosKey kNothing{};

// The keys that type no character, by the PC key each one is.
struct ControlKeyRow {
  SDL_Keycode sym;
  PcKey key;
};
constexpr ControlKeyRow kControlKeys[] = {
    {SDLK_F1, PcKey::kF1},      {SDLK_F2, PcKey::kF2},         {SDLK_F3, PcKey::kF3},
    {SDLK_F4, PcKey::kF4},      {SDLK_F5, PcKey::kF5},         {SDLK_F6, PcKey::kF6},
    {SDLK_F7, PcKey::kF7},      {SDLK_F8, PcKey::kF8},         {SDLK_F9, PcKey::kF9},
    {SDLK_F10, PcKey::kF10},    {SDLK_F11, PcKey::kF11},       {SDLK_F12, PcKey::kF12},
    {SDLK_HOME, PcKey::kHome},  {SDLK_UP, PcKey::kUp},         {SDLK_PAGEUP, PcKey::kPgUp},
    {SDLK_LEFT, PcKey::kLeft},  {SDLK_RIGHT, PcKey::kRight},   {SDLK_END, PcKey::kEnd},
    {SDLK_DOWN, PcKey::kDown},  {SDLK_PAGEDOWN, PcKey::kPgDn}, {SDLK_INSERT, PcKey::kIns},
    {SDLK_DELETE, PcKey::kDel}, {SDLK_RETURN, PcKey::kEnter},  {SDLK_KP_ENTER, PcKey::kKeypadEnter},
    {SDLK_ESCAPE, PcKey::kEsc}, {SDLK_TAB, PcKey::kTab},       {SDLK_BACKSPACE, PcKey::kBackspace},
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

const ControlKeyRow* FindControlKey(SDL_Keycode sym) {
  for (const ControlKeyRow& row : kControlKeys)
    if (row.sym == sym) return &row;
  return nullptr;
}

// The main block keys that are not letters: SDL names them by the character
// they type unshifted.
const MainBlockKey* FindMainBlockSym(SDL_Keycode sym) {
  if (sym < 0x20 || sym >= 0x80) return nullptr;
  return FindMainBlockKey(static_cast<char>(sym));
}

}  // namespace

BiosKey BiosKeyOfKeyDown(SDL_Keycode sym, uint16_t mod) {
  if (!(mod & KMOD_NUM)) {
    for (const KeypadRow& row : kKeypad)
      if (row.sym == sym) sym = row.as;
  }
  if (const ControlKeyRow* row = FindControlKey(sym))
    return CodeWith(row->key, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                    (mod & KMOD_ALT) != 0);

  // Keys that type characters: the text event brings the character, unless
  // Ctrl or the left Alt makes a code of its own. The right Alt is AltGr.
  const bool alt = (mod & KMOD_LALT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0 && !(mod & KMOD_RALT);
  if (!alt && !ctrl) return kNothing;
  if (sym >= SDLK_a && sym <= SDLK_z) {
    if (alt) return Ext(AltScanCode(static_cast<char>(sym)));
    return Char(static_cast<uint8_t>(sym - SDLK_a + 1));
  }
  if (const MainBlockKey* key = FindMainBlockSym(sym)) return alt ? Ext(key->alt_scan) : key->ctrl;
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
