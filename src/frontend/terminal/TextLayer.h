#pragma once
// The strings of the graphics screen printed as terminal characters over its
// mosaic picture, so that a question or a menu item reads as text and not as
// braille dots. The program writes them on the grid of the PC's 80 x 25 text
// cells: each run goes to the terminal cells that show the text cell it
// starts in (their first column; the row that holds the lower half of the
// text cell, where the marks drawn beside a line of text sit, as the ticks of
// the graduations beside their labels); a run that would
// hide an earlier one of the same line of the picture moves right, leaving a
// blank between them (fixed columns of 8-pixel text meet wider cells: the
// coefficients), one of another line goes to the next free row below (the
// menu items, 8 pixels apart, become one item per row), or above when there
// is none. Pure functions.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/terminal/PictureLayout.h"
#include "platform/GraphRecorder.h"

namespace korvelan::term {

// A run as it is printed: its first cell, its text as UTF-8, its width.
struct PlacedText {
  int row = 0;  // 0-based terminal cell
  int column = 0;
  int cells = 0;
  std::string utf8;
  bool inverse = false;  // dark on light, as the picture under it
  PixelBox shows;        // the screen pixels of the characters printed
  bool operator==(const PlacedText&) const = default;
};

struct TextLayer {
  std::vector<PlacedText> texts;
  // The screen pixels of the printed runs: the mosaic is drawn without them,
  // so no dots of the text remain beside or under its characters.
  std::vector<PixelBox> erased;
};

// The layer for `runs` over a picture of `pixels` (width_px x height_px,
// palette indices) shown in `layout` on a terminal of `columns` x `rows`.
// A run shows inverse when it was inverted or the picture under it is mostly
// lit; blanks at the ends of a plain run are left out (text on the graphics
// screen does not paint its background), an inverse run keeps them.
TextLayer PlanTextLayer(const std::vector<TextRun>& runs, const std::vector<uint8_t>& pixels,
                        int width_px, int height_px, const PictureLayout& layout, int columns,
                        int rows);

// `pixels` (width_px wide) with the boxes of `layer.erased` set to black.
void EraseRuns(const TextLayer& layer, std::vector<uint8_t>& pixels, int width_px, int height_px);

// The framebuffer pixel a pointer on terminal cell (`column`, `row`), both
// 0-based, points at: on a printed text, the pixel of its character (a text
// moved off its place still answers for its own pixels); elsewhere the
// picture's pixel under the cell (CellToPixel).
void PointerToPixel(const PictureLayout& layout, const std::vector<PlacedText>& texts, int column,
                    int row, int width_px, int height_px, int& x, int& y);

// The bytes that print `layer` (after the picture was drawn), blanking first
// the cells of `before` (the layer printed last time) that lie outside the
// picture, where no redraw of the picture covers them.
std::string TextLayerBytes(const TextLayer& layer, const std::vector<PlacedText>& before,
                           const PictureLayout& layout);

}  // namespace korvelan::term
