#pragma once
// The PC keys a terminal's modifiers and Alt prefixes make: the codes come
// from the PC key table (platform/PcKeys.h); what is the terminal's own is
// xterm's numbering of the modifiers and the bytes it sends for the control
// keys. Shared by the input decoder, which turns terminal byte sequences into
// these keys.

#include <cstdint>

#include "platform/PcKeys.h"

namespace korvelan::term {

// Modifier bits as xterm numbers them in its sequences (parameter - 1).
inline constexpr int kModShift = 1;
inline constexpr int kModAlt = 2;
inline constexpr int kModCtrl = 4;
inline constexpr int kModMeta = 8;  // taken as Alt

// The scan code of an extended key (F1 .. Del) held with `modifiers`.
uint8_t ExtendedScanCode(PcKey key, int modifiers);

// The scan code of Alt + a character (letters either case, digits, the
// punctuation keys of the main block, Enter, Backspace, Esc, Tab); 0 when
// the PC had no Alt code for it.
uint8_t AltCharScanCode(uint8_t ch);

}  // namespace korvelan::term
