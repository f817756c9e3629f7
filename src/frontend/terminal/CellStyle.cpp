#include "frontend/terminal/CellStyle.h"

#include <array>

#include "platform/TextScreen.h"

namespace korvelan::term {

namespace {

// The ANSI colour number of each PC colour of the dark half.
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The nearest xterm 256-colour entry to each VGA colour (cube levels 0, 95,
// 135, 175, 215, 255; grey ramp 8 + 10 n).
constexpr std::array<int, 16> kPcTo256 = {
    16,   // black 000000
    19,   // blue 0000AA
    34,   // green 00AA00
    37,   // cyan 00AAAA
    124,  // red AA0000
    127,  // magenta AA00AA
    130,  // brown AA5500
    248,  // light grey AAAAAA
    240,  // dark grey 555555
    63,   // light blue 5555FF
    83,   // light green 55FF55
    87,   // light cyan 55FFFF
    203,  // light red FF5555
    207,  // light magenta FF55FF
    227,  // yellow FFFF55
    231,  // white FFFFFF
};

}  // namespace

int TerminalColour(int pc, int colours) {
  pc &= 15;
  if (colours >= 256) return kPcTo256[pc];
  if (colours >= 16) return kPcToAnsi[pc & 7] + (pc & 8);
  return kPcToAnsi[pc & 7];
}

CellLook LookOfAttribute(uint8_t attr, int colours) {
  CellLook look;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  look.blink = (attr & 0x80) != 0;
  if (colours >= 8) {
    look.foreground = TerminalColour(fg, colours);
    look.background = TerminalColour(bg, colours);
    look.bold = colours < 16 && (fg & 8) != 0;
    return look;
  }
  // A terminal without colours shows what a monochrome adapter did: light
  // backgrounds reversed, bright as bold, colour 1 underlined.
  look.foreground = 7;
  look.background = 0;
  look.reverse = bg >= 4 || (bg != 0 && (fg & 7) == 0);
  look.bold = (fg & 8) != 0;
  look.underline = (fg & 7) == 1 && bg == 0;
  return look;
}

CursorLook CursorLookOf(int row, int column, int start, int end) {
  if (row < 0 || row >= TextScreen::kRows || column < 0 || column >= TextScreen::kColumns)
    return CursorLook::kHidden;
  if ((start & 0x20) != 0 || start > end) return CursorLook::kHidden;
  int cell_lines = end >= 8 ? 16 : 8;
  return (end - start + 1) * 2 >= cell_lines ? CursorLook::kBlock : CursorLook::kUnderline;
}

int CursorStyleParameter(CursorLook look) {
  return look == CursorLook::kBlock ? 1 : 3;
}

}  // namespace korvelan::term
