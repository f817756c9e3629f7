#pragma once
// How a cell of PC video memory looks on a terminal: the attribute byte as
// terminal colours and attributes, the mouse driver's text cursor, and the
// hardware cursor's shape. Pure functions, shared by the painter and tests.

#include <cstdint>

namespace korvelan::term {

// What the terminal can show of colour: `colours` is its number of colours
// (0 or less: none, 8, 16, 256 or more).
struct CellLook {
  int foreground = 7;  // terminal colour number
  int background = 0;
  bool bold = false;  // bright foreground on a terminal with 8 colours
  bool blink = false;
  bool reverse = false;    // without colours: a light background
  bool underline = false;  // without colours: the monochrome underline (fg 1)
};

// The terminal colour number of PC colour `pc` (0-15, VGA order: blue is 1,
// red 4, brown 6). With 256 colours the VGA palette itself is approached,
// so brown stays brown whatever the terminal's theme; with 16 the ANSI
// colours are used; with 8 the dark ones (the caller adds bold).
int TerminalColour(int pc, int colours);

// The look of attribute byte `attr` (foreground bits 0-3, background 4-6,
// blink bit 7).
CellLook LookOfAttribute(uint8_t attr, int colours);

// The cell shown under the mouse driver's text cursor, as a character word
// (attribute << 8 | character).
inline uint16_t MouseCursorCell(uint16_t cell, uint16_t screen_mask, uint16_t cursor_mask) {
  return static_cast<uint16_t>((cell & screen_mask) ^ cursor_mask);
}

enum class CursorLook : uint8_t { kHidden, kUnderline, kBlock };

// The hardware cursor for scan lines `start`..`end` at 0-based cell
// (`row`, `column`): hidden off the 80 x 25 screen and when the BIOS shape
// says so (bit 5 of the start line, or a start below the end), a block when
// it fills at least half the character cell (0-7 or 0-15), else a line.
CursorLook CursorLookOf(int row, int column, int start, int end);

// The DECSCUSR parameter for a cursor look (blinking, like the PC's).
int CursorStyleParameter(CursorLook look);

}  // namespace korvelan::term
