/*
 * Looks up PC scan codes for a key with xterm modifier bits, or for a byte typed with Alt, in the
 * shared key table. The byte list here covers the control keys the character lookups miss.
 */
#include "frontend/terminal/BiosKeys.h"

namespace korvelan::term {

namespace {

// The bytes a terminal sends for the control keys of the main block.
struct ControlByte {
  uint8_t byte;
  PcKey key;
};
constexpr ControlByte kControlBytes[] = {
    {'\r', PcKey::kEnter}, {0x7F, PcKey::kBackspace}, {0x08, PcKey::kBackspace},
    {0x1B, PcKey::kEsc},   {'\t', PcKey::kTab},
};

}  // namespace

uint8_t ExtendedScanCode(PcKey key, int modifiers) {
  return CodeWith(key, (modifiers & kModShift) != 0, (modifiers & kModCtrl) != 0,
                  (modifiers & (kModAlt | kModMeta)) != 0)
      .code;
}

uint8_t AltCharScanCode(uint8_t ch) {
  if (uint8_t letter = AltScanCode(static_cast<char>(ch)); letter != 0) return letter;
  // A main block key ends the search here, even if its alt_scan is 0.
  if (ch < 0x80)
    if (const MainBlockKey* key = FindMainBlockKey(static_cast<char>(ch))) return key->alt_scan;
  for (const ControlByte& entry : kControlBytes)
    if (entry.byte == ch) return CodesOf(entry.key).alt.code;
  return 0;
}

}  // namespace korvelan::term
