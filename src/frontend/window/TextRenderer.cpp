/*
 * Turns the text screen or the graphics framebuffer into ARGB pixels, and tells the caller whether
 * time alone can change the text picture. Drawing and blink detection both read cells through
 * ShownCell and take the cursor's lines from CursorLinesOf, so the two agree on what is visible.
 * RenderText paints the cells first and the hardware cursor over them. No state is kept between
 * calls.
 */
#include "frontend/window/TextRenderer.h"

#include <algorithm>

#include "frontend/window/Font8x16.h"

namespace korvelan::window {

namespace {

constexpr int kCursorHiddenBit = 0x20;

bool MouseOn(const TextLook& look, int row, int column) {
  return look.mouse_visible && look.mouse_row == row && look.mouse_column == column;
}

// The character word a cell shows, the mouse cursor applied.
uint16_t ShownCell(const TextScreen& text, const TextLook& look, int row, int column) {
  uint16_t cell = static_cast<uint16_t>(text.Attr(row, column) << 8 | text.Char(row, column));
  // With the default masks 0x1F41 becomes 0x1741 after the AND and 0x6041 after the XOR: the
  // character stays, its colours change and the blink bit is cleared.
  if (MouseOn(look, row, column)) cell = MouseCursorCell(cell, look.screen_mask, look.cursor_mask);
  return cell;
}

bool CursorOnScreen(const TextScreen& text) {
  return text.CursorRow() >= 0 && text.CursorRow() < TextScreen::kRows &&
         text.CursorColumn() >= 0 && text.CursorColumn() < TextScreen::kColumns;
}

}  // namespace

CursorLines CursorLinesOf(int start, int end) {
  if ((start & kCursorHiddenBit) != 0 || start < 0 || end < 0 || start > end) return {};
  if (end < 8) return {true, start * 2, end * 2 + 1};
  // Lines past the cell are pulled back to 15, so 13..20 becomes 13..15 and RenderText cannot draw
  // below the cursor's cell.
  return {true, std::min(start, kCellHeightPx - 1), std::min(end, kCellHeightPx - 1)};
}

BlinkNeeds WhatBlinks(const TextScreen& text, const TextLook& look) {
  BlinkNeeds needs;
  needs.cursor =
      CursorOnScreen(text) && CursorLinesOf(text.CursorStart(), text.CursorEnd()).visible;
  // The break below leaves only the column loop; the test of needs.characters here ends the row
  // loop.
  for (int row = 0; row < TextScreen::kRows && !needs.characters; ++row)
    for (int column = 0; column < TextScreen::kColumns; ++column)
      if (ShownCell(text, look, row, column) & 0x8000) {
        needs.characters = true;
        break;
      }
  return needs;
}

void RenderText(const TextScreen& text, const TextLook& look, std::span<uint32_t> pixels) {
  // A buffer too small for the whole picture is left untouched.
  if (pixels.size() < static_cast<size_t>(kTextWidthPx * kTextHeightPx)) return;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      const uint16_t cell = ShownCell(text, look, row, column);
      const uint8_t attr = static_cast<uint8_t>(cell >> 8);
      const uint32_t fg = kPcPalette[attr & 0x0F];
      const uint32_t bg = kPcPalette[(attr >> 4) & 0x07];
      const bool hidden = (attr & 0x80) != 0 && !look.blink_shown;
      const Glyph16& glyph = Font8x16Glyph(static_cast<uint8_t>(cell & 0xFF));
      uint32_t* top = pixels.data() + static_cast<size_t>(row * kCellHeightPx * kTextWidthPx +
                                                          column * kCellWidthPx);
      for (int line = 0; line < kCellHeightPx; ++line) {
        // Zero bits make the whole line background, which is how a blinking character disappears.
        const uint8_t bits = hidden ? 0 : glyph[static_cast<size_t>(line)];
        uint32_t* out = top + line * kTextWidthPx;
        for (int x = 0; x < kCellWidthPx; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
      }
    }
  }
  if (!look.cursor_shown || !CursorOnScreen(text)) return;
  const CursorLines lines = CursorLinesOf(text.CursorStart(), text.CursorEnd());
  if (!lines.visible) return;
  const int row = text.CursorRow(), column = text.CursorColumn();
  // Read through ShownCell, so a mouse cursor on the same cell changes this colour too.
  const uint32_t colour = kPcPalette[(ShownCell(text, look, row, column) >> 8) & 0x0F];
  for (int line = lines.first; line <= lines.last; ++line) {
    uint32_t* out =
        pixels.data() +
        static_cast<size_t>((row * kCellHeightPx + line) * kTextWidthPx + column * kCellWidthPx);
    std::fill(out, out + kCellWidthPx, colour);
  }
}

void RenderGraphics(const std::vector<uint8_t>& framebuffer, std::span<uint32_t> pixels) {
  const size_t count = static_cast<size_t>(kGraphicsWidthPx * kGraphicsHeightPx);
  if (pixels.size() < count) return;
  // A framebuffer shorter than the picture leaves the remaining pixels black.
  for (size_t i = 0; i < count; ++i)
    pixels[i] = i < framebuffer.size() ? kPcPalette[framebuffer[i] & 0x0F] : kPcPalette[0];
}

}  // namespace korvelan::window
