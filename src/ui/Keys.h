#pragma once
// The key values the dialogs compare keys with, in the two forms they read
// them: key codes (ReadKeyCode: the character, or one byte of our own for an
// extended key) and raw keys (ReadRawKey: the character, or 256 times the
// scan code of an extended key).

#include <cstdint>

#include "platform/Keyboard.h"

namespace korvelan {

// Key codes of the extended keys (plain keys keep their CP437 character),
// and the control characters the line editors take.
namespace keycode {
inline constexpr uint8_t kF1 = 0x81;  // F1..F9 are 0x81..0x89
inline constexpr uint8_t kF3 = 0x83;
inline constexpr uint8_t kF10 = 0x80;
inline constexpr uint8_t kUp = 0xF0;
inline constexpr uint8_t kDown = 0xF1;
inline constexpr uint8_t kLeft = 0xF2;
inline constexpr uint8_t kRight = 0xF3;
inline constexpr uint8_t kPgUp = 0xF4;
inline constexpr uint8_t kPgDn = 0xF5;
inline constexpr uint8_t kHome = 0xF8;
inline constexpr uint8_t kEnd = 0xF9;
inline constexpr uint8_t kInsert = 0x16;
inline constexpr uint8_t kDelete = 0x10;
inline constexpr uint8_t kBackspace = 0x7F;
inline constexpr uint8_t kEnter = 0x0D;
inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kTab = 0x09;
// The Backspace character itself, for a code that did not pass through
// ReadKeyCode.
inline constexpr uint8_t kBackspaceChar = 0x08;
// Control keys that act like the extended keys of the same meaning.
inline constexpr uint8_t kCtrlD = 0x04;  // right
inline constexpr uint8_t kCtrlE = 0x05;  // down
inline constexpr uint8_t kCtrlS = 0x13;  // left
inline constexpr uint8_t kCtrlX = 0x18;  // up
inline constexpr uint8_t kCtrlZ = 0x1A;  // end (Enter)
// The characters a line editor takes as typed text: the tilde and above
// cannot be typed.
inline constexpr uint8_t kFirstTyped = 0x20;
inline constexpr uint8_t kLastTyped = 0x7D;
}  // namespace keycode

// Raw keys: the character, or 256 times the scan code of an extended key.
namespace rawkey {
inline constexpr int kBackspace = 0x08;
inline constexpr int kBackspaceDel = 0x7F;  // what a terminal's Backspace may send
inline constexpr int kTab = 0x09;
inline constexpr int kEnter = 0x0D;
inline constexpr int kEsc = 0x1B;
inline constexpr int kShiftTab = 256 * scan::kShiftTab;
inline constexpr int kF3 = 256 * scan::kF3;
inline constexpr int kHome = 256 * scan::kHome;
inline constexpr int kUp = 256 * scan::kUp;
inline constexpr int kPgUp = 256 * scan::kPgUp;
inline constexpr int kLeft = 256 * scan::kLeft;
inline constexpr int kRight = 256 * scan::kRight;
inline constexpr int kEnd = 256 * scan::kEnd;
inline constexpr int kDown = 256 * scan::kDown;
inline constexpr int kPgDn = 256 * scan::kPgDn;
inline constexpr int kIns = 256 * scan::kIns;
inline constexpr int kDel = 256 * scan::kDel;
inline constexpr int kAltF4 = 256 * scan::kAltF4;
}  // namespace rawkey

}  // namespace korvelan
