/*
 * Finds the Ctrl and Alt codes of the character keys, by a linear search for digits and
 * punctuation and by direct index for letters.
 */
#include "platform/PcKeys.h"

namespace korvelan {

namespace {

using pc_key_detail::Char;
using pc_key_detail::Ext;
constexpr BiosKey kNoCode{};

// Each row is the unshifted character, its Ctrl code and its Alt scan code. Ctrl+2 is the one
// extended Ctrl code here.
constexpr MainBlockKey kMainBlock[] = {
    {'1', kNoCode, 0x78},    {'2', Ext(0x03), 0x79},  {'3', kNoCode, 0x7A},
    {'4', kNoCode, 0x7B},    {'5', kNoCode, 0x7C},    {'6', Char(0x1E), 0x7D},
    {'7', kNoCode, 0x7E},    {'8', kNoCode, 0x7F},    {'9', kNoCode, 0x80},
    {'0', kNoCode, 0x81},    {'-', Char(0x1F), 0x82}, {'=', kNoCode, 0x83},
    {'[', Char(0x1B), 0x1A}, {']', Char(0x1D), 0x1B}, {';', kNoCode, 0x27},
    {'\'', kNoCode, 0x28},   {'`', kNoCode, 0x29},    {'\\', Char(0x1C), 0x2B},
    {',', kNoCode, 0x33},    {'.', kNoCode, 0x34},    {'/', kNoCode, 0x35},
};

// The letter keys, A to Z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

const MainBlockKey* FindMainBlockKey(char ch) {
  for (const MainBlockKey& key : kMainBlock)
    if (key.ch == ch) return &key;
  return nullptr;
}

uint8_t AltScanCode(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  // No entry of the table is 0, so 0 can mean no code. For 'b', folded to 'B', the index is 1 and
  // the result 0x30.
  if (letter < 'A' || letter > 'Z') return 0;
  return kLetterScan[letter - 'A'];
}

}  // namespace korvelan
