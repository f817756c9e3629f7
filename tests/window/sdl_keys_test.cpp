// SDL keys and text as the BIOS keyboard buffer held them.

#include "frontend/window/SdlKeys.h"

#include <gtest/gtest.h>

namespace korvelan::window {
namespace {

constexpr BiosKey None() {
  return {};
}
constexpr BiosKey Char(uint8_t c) {
  return {BiosKey::Kind::kChar, c};
}
constexpr BiosKey Ext(uint8_t s) {
  return {BiosKey::Kind::kExtended, s};
}

struct KeyCase {
  const char* what;
  SDL_Keycode sym;
  uint16_t mod;
  BiosKey expected;
};

const KeyCase kKeyCases[] = {
    // Keys that type no character.
    {"Enter", SDLK_RETURN, KMOD_NONE, Char(13)},
    {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, Char(13)},
    {"Esc", SDLK_ESCAPE, KMOD_NONE, Char(27)},
    {"Tab", SDLK_TAB, KMOD_NONE, Char(9)},
    {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, Ext(0x0F)},
    {"Shift+Tab (right Shift)", SDLK_TAB, KMOD_RSHIFT, Ext(0x0F)},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, Char(8)},
    {"Ctrl+Backspace", SDLK_BACKSPACE, KMOD_LCTRL, Char(127)},
    {"F1", SDLK_F1, KMOD_NONE, Ext(0x3B)},
    {"F9", SDLK_F9, KMOD_NONE, Ext(0x43)},
    {"F10", SDLK_F10, KMOD_NONE, Ext(0x44)},
    {"F10 with Caps and Num Lock", SDLK_F10, KMOD_CAPS | KMOD_NUM, Ext(0x44)},
    {"Shift+F1", SDLK_F1, KMOD_LSHIFT, Ext(0x54)},
    {"Ctrl+F1", SDLK_F1, KMOD_RCTRL, Ext(0x5E)},
    {"Alt+F4", SDLK_F4, KMOD_LALT, Ext(0x6B)},
    {"Alt+F4 with the right Alt", SDLK_F4, KMOD_RALT, Ext(0x6B)},
    {"F11", SDLK_F11, KMOD_NONE, Ext(0x85)},
    {"F12", SDLK_F12, KMOD_NONE, Ext(0x86)},
    {"Up", SDLK_UP, KMOD_NONE, Ext(0x48)},
    {"Down", SDLK_DOWN, KMOD_NONE, Ext(0x50)},
    {"Left", SDLK_LEFT, KMOD_NONE, Ext(0x4B)},
    {"Right", SDLK_RIGHT, KMOD_NONE, Ext(0x4D)},
    {"Home", SDLK_HOME, KMOD_NONE, Ext(0x47)},
    {"End", SDLK_END, KMOD_NONE, Ext(0x4F)},
    {"PgUp", SDLK_PAGEUP, KMOD_NONE, Ext(0x49)},
    {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, Ext(0x51)},
    {"Ins", SDLK_INSERT, KMOD_NONE, Ext(0x52)},
    {"Del", SDLK_DELETE, KMOD_NONE, Ext(0x53)},
    {"Shift+Del stays Del", SDLK_DELETE, KMOD_LSHIFT, Ext(0x53)},
    {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, Ext(0x73)},
    {"Ctrl+PgUp", SDLK_PAGEUP, KMOD_LCTRL, Ext(0x84)},
    // The keypad: editing keys without Num Lock, digits (as text) with it.
    {"keypad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, Ext(0x48)},
    {"keypad 1 without Num Lock", SDLK_KP_1, KMOD_NONE, Ext(0x4F)},
    {"keypad . without Num Lock", SDLK_KP_PERIOD, KMOD_NONE, Ext(0x53)},
    {"keypad 0 without Num Lock", SDLK_KP_0, KMOD_NONE, Ext(0x52)},
    {"keypad 8 with Num Lock", SDLK_KP_8, KMOD_NUM, None()},
    // Character keys: the text brings them...
    {"a", SDLK_a, KMOD_NONE, None()},
    {"Shift+a", SDLK_a, KMOD_LSHIFT, None()},
    {"digit", SDLK_5, KMOD_NONE, None()},
    {"space", SDLK_SPACE, KMOD_NONE, None()},
    // ... unless Ctrl or the left Alt makes a code of their own.
    {"Alt+X", SDLK_x, KMOD_LALT, Ext(0x2D)},
    {"Alt+F", SDLK_f, KMOD_LALT, Ext(0x21)},
    {"Alt+Shift+F", SDLK_f, KMOD_LALT | KMOD_LSHIFT, Ext(0x21)},
    {"Alt+1", SDLK_1, KMOD_LALT, Ext(0x78)},
    {"Alt+0", SDLK_0, KMOD_LALT, Ext(0x81)},
    {"Alt+-", SDLK_MINUS, KMOD_LALT, Ext(0x82)},
    {"Ctrl+A", SDLK_a, KMOD_LCTRL, Char(1)},
    {"Ctrl+S", SDLK_s, KMOD_RCTRL, Char(19)},
    {"Ctrl+Z", SDLK_z, KMOD_LCTRL, Char(26)},
    {"Ctrl+Shift+P", SDLK_p, KMOD_LCTRL | KMOD_LSHIFT, Char(16)},
    {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, Char(27)},
    {"Ctrl+2", SDLK_2, KMOD_LCTRL, Ext(0x03)},
    {"Ctrl+1 has no code", SDLK_1, KMOD_LCTRL, None()},
    // The right Alt is AltGr for the character keys: the text gives "@".
    {"AltGr+0", SDLK_0, KMOD_RALT, None()},
    {"AltGr+e", SDLK_e, KMOD_RALT, None()},
    {"Ctrl+AltGr+e", SDLK_e, KMOD_RALT | KMOD_LCTRL, None()},
    // Keys the PC program never saw.
    {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, None()},
    {"Caps Lock", SDLK_CAPSLOCK, KMOD_NONE, None()},
    {"Alt+Super key", SDLK_LGUI, KMOD_LALT, None()},
};

TEST(SdlKeysTest, KeyDownTable) {
  for (const KeyCase& c : kKeyCases) {
    const BiosKey got = BiosKeyOfKeyDown(c.sym, c.mod);
    EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.expected.kind)) << c.what;
    EXPECT_EQ(got.code, c.expected.code) << c.what;
  }
}

// Every letter with the left Alt gives the PC's scan code of its key, the
// same whatever the case.
TEST(SdlKeysTest, AltLettersAreScanCodes) {
  const uint8_t kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                             0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                             0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(BiosKeyOfKeyDown(SDLK_a + i, KMOD_LALT), Ext(kScan[i])) << char('A' + i);
    EXPECT_EQ(BiosKeyOfKeyDown(SDLK_a + i, KMOD_LCTRL), Char(static_cast<uint8_t>(i + 1)))
        << char('A' + i);
  }
}

struct TextCase {
  const char* utf8;
  std::string cp437;
};

TEST(SdlKeysTest, TextBecomesCp437) {
  const TextCase kCases[] = {
      {"a", "a"},     {"Z", "Z"},    {"é", "\x82"}, {"è", "\x8A"}, {"ç", "\x87"},
      {"à", "\x85"},  {"ê", "\x88"}, {"É", "\x90"}, {"µ", "\xE6"}, {"²", "\xFD"},
      {"°", "\xF8"},  {"£", "\x9C"}, {"ab", "ab"},  // one event may carry several characters
      {"€", ""},                                    // no CP437 form
      {"a€b", "ab"},  {"\t", ""},                   // control codes come from SDL_KEYDOWN only
      {"\x7F", ""},                                 // a raw delete is no typed character
      {"\u263A", ""},                               // the glyph of 01 would type Ctrl+A
      {"\u2191", ""}, {"", ""},
  };
  for (const TextCase& c : kCases) EXPECT_EQ(TextInputToCp437(c.utf8), c.cp437) << c.utf8;
}

}  // namespace
}  // namespace korvelan::window
