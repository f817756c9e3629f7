#pragma once
// The PC BIOS codes of the keys a terminal reports: what the keyboard buffer
// of the PC held for a key pressed with Shift, Ctrl or Alt. Shared by the
// input decoder, which turns terminal byte sequences into these keys.

#include <cstdint>

namespace korvelan::term {

// The keys that reach the BIOS as 0 followed by a scan code.
enum class NamedKey : uint8_t {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
  kShiftTab,
  kCount
};

// Modifier bits as xterm numbers them in its sequences (parameter - 1).
inline constexpr int kModShift = 1;
inline constexpr int kModAlt = 2;
inline constexpr int kModCtrl = 4;
inline constexpr int kModMeta = 8;  // taken as Alt

// The scan code of a named key held with `modifiers` (the BIOS gives the Alt
// code when Alt is held, else the Ctrl code, else the Shift code).
uint8_t NamedKeyScanCode(NamedKey key, int modifiers);

// The scan code of Alt + a character (letters either case, digits, the
// punctuation keys of the main block, Enter, Backspace, Esc, Tab); 0 when
// the PC had no Alt code for it.
uint8_t AltCharScanCode(uint8_t ch);

}  // namespace korvelan::term
