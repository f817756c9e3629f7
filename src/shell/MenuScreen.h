#pragma once
// Composition of the main menu screen in the menu screen's cell buffer
// (ui/MenuCells.h).
// Rows and columns here are 1-based, as the menu model gives them. These are
// pure functions over the buffer; showing it is the loop's business.

#include <array>
#include <cstdint>
#include <string_view>

#include "shell/MenuModel.h"
#include "state/AppState.h"
#include "ui/MenuCells.h"

namespace korvelan {

// The fixed caption of the status line, columns 21 to 56.
inline constexpr int kStatusCaptionColumn = 21;
inline constexpr int kStatusCaptionWidth = 36;
std::string_view StatusCaption();

// All 2000 cells blank in attribute 7.
void ComposeBackground(MenuCells& cells);
// Row 25: the caption, then the indicators: ε (exponent display), Ω (beep
// after a fit), the default drive, and P F C D for points, function,
// coefficients and an accepted fit, each present only when it holds.
void ComposeStatusLine(MenuCells& cells, const AppState& state);
// Row 1: the bar text in inverse video up to column 80.
void ComposeBar(MenuCells& cells, const MenuBar& bar);
// Background, status line and bar.
void ComposeBase(MenuCells& cells, const MenuBar& bar, const AppState& state);
// The 15 title cells of bar menu m in normal video (columns 2..16 for m = 1).
void HighlightTitle(MenuCells& cells, int menu);
// A frame with its top-left corner at (row, column): style 1 double lines,
// 2 single lines, both in attribute 7; 11 and 12 the same in attribute 0x70.
void DrawFrame(MenuCells& cells, int row, int column, int width, int height, int style);
// The frame and the items of a menu (DrawBox and its items).
void DrawMenu(MenuCells& cells, const MenuDef& menu);
// The TextWidth cells of the item on screen row `row` in inverse video.
void HighlightItem(MenuCells& cells, const MenuDef& menu, int row);

}  // namespace korvelan
