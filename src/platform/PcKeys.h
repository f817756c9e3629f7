#pragma once
// The PC keyboard as its BIOS reported it: for each key, what the keyboard
// buffer held when it was pressed alone and with Shift, Ctrl or Alt. Both
// front-ends translate their host's keys through these tables; only the way
// they name a key (a terminal's byte sequence, an SDL key) is their own.

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvelan {

// One key as the BIOS buffer holds it: a character, or 0 then a scan code.
struct BiosKey {
  enum class Kind : uint8_t { kNone, kChar, kExtended };
  Kind kind = Kind::kNone;
  uint8_t code = 0;
  bool operator==(const BiosKey&) const = default;
};

// The keys that type no character. F1 .. Del are the keys that reach the
// buffer as 0 and a scan code whatever is held with them.
enum class PcKey : uint8_t {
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
  kEnter,
  kKeypadEnter,
  kEsc,
  kTab,
  kBackspace,
  kCount
};
inline constexpr PcKey kLastExtendedPcKey = PcKey::kDel;

// The buffer's contents for a key pressed alone and with one of the
// modifiers held.
struct PcKeyCodes {
  BiosKey plain, shift, ctrl, alt;
};

namespace pc_key_detail {
constexpr BiosKey Char(uint8_t code) {
  return {BiosKey::Kind::kChar, code};
}
constexpr BiosKey Ext(uint8_t scan) {
  return {BiosKey::Kind::kExtended, scan};
}

// One row per PcKey, in its order. Ctrl+Up and Ctrl+Down, Ctrl+Ins and
// Ctrl+Del are the enhanced keyboard's codes.
inline constexpr std::array<PcKeyCodes, static_cast<size_t>(PcKey::kCount)> kCodes = {{
    {Ext(0x3B), Ext(0x54), Ext(0x5E), Ext(0x68)},  // F1
    {Ext(0x3C), Ext(0x55), Ext(0x5F), Ext(0x69)},  // F2
    {Ext(0x3D), Ext(0x56), Ext(0x60), Ext(0x6A)},  // F3
    {Ext(0x3E), Ext(0x57), Ext(0x61), Ext(0x6B)},  // F4
    {Ext(0x3F), Ext(0x58), Ext(0x62), Ext(0x6C)},  // F5
    {Ext(0x40), Ext(0x59), Ext(0x63), Ext(0x6D)},  // F6
    {Ext(0x41), Ext(0x5A), Ext(0x64), Ext(0x6E)},  // F7
    {Ext(0x42), Ext(0x5B), Ext(0x65), Ext(0x6F)},  // F8
    {Ext(0x43), Ext(0x5C), Ext(0x66), Ext(0x70)},  // F9
    {Ext(0x44), Ext(0x5D), Ext(0x67), Ext(0x71)},  // F10
    {Ext(0x85), Ext(0x87), Ext(0x89), Ext(0x8B)},  // F11
    {Ext(0x86), Ext(0x88), Ext(0x8A), Ext(0x8C)},  // F12
    {Ext(0x47), Ext(0x47), Ext(0x77), Ext(0x97)},  // Home
    {Ext(0x48), Ext(0x48), Ext(0x8D), Ext(0x98)},  // Up
    {Ext(0x49), Ext(0x49), Ext(0x84), Ext(0x99)},  // PgUp
    {Ext(0x4B), Ext(0x4B), Ext(0x73), Ext(0x9B)},  // Left
    {Ext(0x4D), Ext(0x4D), Ext(0x74), Ext(0x9D)},  // Right
    {Ext(0x4F), Ext(0x4F), Ext(0x75), Ext(0x9F)},  // End
    {Ext(0x50), Ext(0x50), Ext(0x91), Ext(0xA0)},  // Down
    {Ext(0x51), Ext(0x51), Ext(0x76), Ext(0xA1)},  // PgDn
    {Ext(0x52), Ext(0x52), Ext(0x92), Ext(0xA2)},  // Ins
    {Ext(0x53), Ext(0x53), Ext(0x93), Ext(0xA3)},  // Del
    {Char(13), Char(13), Char(10), Ext(0x1C)},     // Enter
    {Char(13), Char(13), Char(10), Ext(0xA6)},     // keypad Enter
    {Char(27), Char(27), Char(27), Ext(0x01)},     // Esc
    {Char(9), Ext(0x0F), Ext(0x94), Ext(0xA5)},    // Tab
    {Char(8), Char(8), Char(127), Ext(0x0E)},      // Backspace
}};
}  // namespace pc_key_detail

// The codes of `key` (see PcKey).
constexpr const PcKeyCodes& CodesOf(PcKey key) {
  return pc_key_detail::kCodes[static_cast<size_t>(key)];
}
// The code of `key` with those modifiers held: Alt wins over Ctrl, Ctrl over
// Shift, as on the PC.
constexpr BiosKey CodeWith(PcKey key, bool shift, bool ctrl, bool alt) {
  const PcKeyCodes& codes = CodesOf(key);
  if (alt) return codes.alt;
  if (ctrl) return codes.ctrl;
  if (shift) return codes.shift;
  return codes.plain;
}
// The scan code of an extended key pressed alone (F1 .. Del).
constexpr uint8_t ScanCodeOf(PcKey key) {
  return CodesOf(key).plain.code;
}

// A character key of the main block that is not a letter (digits and
// punctuation of the US layout), with Ctrl and with Alt (most had no Ctrl
// code, all an Alt code).
struct MainBlockKey {
  char ch;
  BiosKey ctrl;
  uint8_t alt_scan;
};
// The main block key that types `ch` unshifted, or null.
const MainBlockKey* FindMainBlockKey(char ch);

// The scan code of Alt + a letter (A..Z, either case), 0 for anything else.
uint8_t AltScanCode(char letter);

// Scan codes of the extended keys the program uses.
namespace scan {
inline constexpr uint8_t kShiftTab = CodesOf(PcKey::kTab).shift.code;
inline constexpr uint8_t kF1 = ScanCodeOf(PcKey::kF1);
inline constexpr uint8_t kF3 = ScanCodeOf(PcKey::kF3);
inline constexpr uint8_t kF10 = ScanCodeOf(PcKey::kF10);
inline constexpr uint8_t kHome = ScanCodeOf(PcKey::kHome);
inline constexpr uint8_t kUp = ScanCodeOf(PcKey::kUp);
inline constexpr uint8_t kPgUp = ScanCodeOf(PcKey::kPgUp);
inline constexpr uint8_t kLeft = ScanCodeOf(PcKey::kLeft);
inline constexpr uint8_t kRight = ScanCodeOf(PcKey::kRight);
inline constexpr uint8_t kEnd = ScanCodeOf(PcKey::kEnd);
inline constexpr uint8_t kDown = ScanCodeOf(PcKey::kDown);
inline constexpr uint8_t kPgDn = ScanCodeOf(PcKey::kPgDn);
inline constexpr uint8_t kIns = ScanCodeOf(PcKey::kIns);
inline constexpr uint8_t kDel = ScanCodeOf(PcKey::kDel);
inline constexpr uint8_t kAltF4 = CodesOf(PcKey::kF4).alt.code;
}  // namespace scan

}  // namespace korvelan
