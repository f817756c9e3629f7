/*
 * Keeps one 80 x 25 buffer of character and attribute bytes, which the drawing functions change in
 * memory only. ShowShadow then copies it whole to the text screen through ShowCells, which takes
 * other buffers of the same layout too.
 */
#include "ui/ShadowScreen.h"

#include "platform/Machine.h"
#include "ui/Input.h"

namespace korvelan {

ShadowScreen& Shadow() {
  static ShadowScreen shadow;
  return shadow;
}

void ClearShadow() {
  auto& cells = Shadow().cells;
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x0F;
  }
}

void PutShadowText(int row, int column, std::string_view cp437, uint8_t attr) {
  auto& cells = Shadow().cells;
  // Only the offset is checked, so text running past column 79 continues on the next row: row 0,
  // column 80 gives 160, the first cell of row 1.
  int offset = (row * 80 + column) * 2;
  for (char c : cp437) {
    // A start before the buffer drops the whole text.
    if (offset < 0 || offset + 1 >= static_cast<int>(cells.size())) return;
    cells[offset] = static_cast<uint8_t>(c);
    cells[offset + 1] = attr;
    offset += 2;
  }
}

void SetShadowChar(int row, int column, uint8_t ch) {
  if (row < 0 || row >= 25 || column < 0 || column >= 80) return;
  Shadow().cells[(row * 80 + column) * 2] = ch;
}

void SetShadowAttr(int row, int column, uint8_t attr) {
  if (row < 0 || row >= 25 || column < 0 || column >= 80) return;
  Shadow().cells[(row * 80 + column) * 2 + 1] = attr;
}

// Writes characters only, so the frame takes the attributes already in its cells; parts off the
// screen are skipped by SetShadowChar.
void DrawShadowFrame(int top, int left, int bottom, int right) {
  constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
  constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3;
  SetShadowChar(top, left, kTopLeft);
  SetShadowChar(top, right, kTopRight);
  SetShadowChar(bottom, left, kBottomLeft);
  SetShadowChar(bottom, right, kBottomRight);
  for (int c = left + 1; c < right; ++c) {
    SetShadowChar(top, c, kHorizontal);
    SetShadowChar(bottom, c, kHorizontal);
  }
  for (int r = top + 1; r < bottom; ++r) {
    SetShadowChar(r, left, kVertical);
    SetShadowChar(r, right, kVertical);
  }
}

void ShowCells(const std::array<uint8_t, 4000>& cells) {
  uint16_t port = textScreen().VideoPortWord();
  // With another port word, neither the screen nor the mouse cursor is touched.
  if (port != TextScreen::kColourPort && port != TextScreen::kMonoPort) return;
  ShowMouseCursor(false);
  textScreen().CopyIn(cells);
  ShowMouseCursor(true);
}

void ShowShadow() {
  ShowCells(Shadow().cells);
}

}  // namespace korvelan
