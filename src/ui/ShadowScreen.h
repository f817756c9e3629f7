#pragma once
// The off-screen text buffer in which the editors and the file selector
// compose their screens: 25 rows of 80 cells (character, attribute), laid out
// like text video memory, rows and columns counted from 0.

#include <array>
#include <cstdint>
#include <string_view>

namespace korvelan {

struct ShadowScreen {
  std::array<uint8_t, 4000> cells{};
  uint8_t Char(int row, int column) const { return cells[(row * 80 + column) * 2]; }
  uint8_t Attr(int row, int column) const { return cells[(row * 80 + column) * 2 + 1]; }
};

ShadowScreen& Shadow();
// Every cell blank in attribute 0x0F.
void ClearShadow();
// Writes text from (row, column) in one attribute; cells past the end of the
// buffer are dropped (the buffer never overflows).
void PutShadowText(int row, int column, std::string_view cp437, uint8_t attr);
void SetShadowChar(int row, int column, uint8_t ch);
void SetShadowAttr(int row, int column, uint8_t attr);
// A single-line frame (┌ ┐ └ ┘ ─ │) with its corners at the given cells.
void DrawShadowFrame(int top, int left, int bottom, int right);
// Copies the buffer to video memory (mouse cursor hidden meanwhile) when the
// BIOS video port word names a colour (3D4h) or monochrome (3B4h) adapter.
void ShowShadow();
// The same copy for any cell buffer laid out like video memory.
void ShowCells(const std::array<uint8_t, 4000>& cells);

}  // namespace korvelan
