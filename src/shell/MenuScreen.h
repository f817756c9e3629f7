#pragma once
// Composition of the main menu screen in the menu loop's own cell buffer
// (80 x 25 cells of character and attribute, laid out like video memory).
// Rows and columns here are 1-based, as the menu model gives them. These are
// pure functions over the buffer; showing it is the loop's business.

#include <array>
#include <cstdint>
#include <string_view>

#include "shell/AppState.h"
#include "shell/MenuModel.h"

namespace korvelan {

using MenuCells = std::array<uint8_t, 4000>;

namespace menu_attr {
inline constexpr uint8_t kNormal = 0x07;
inline constexpr uint8_t kInverse = 0x70;
inline constexpr uint8_t kBusyText = 0xF0;  // blinking black on white
}  // namespace menu_attr

// The fixed caption of the status line, columns 21 to 56.
inline constexpr int kStatusCaptionColumn = 21;
inline constexpr int kStatusCaptionWidth = 36;
std::string_view StatusCaption();

// Cell access, 1-based; cells outside the screen are ignored.
void PutMenuText(MenuCells& cells, int row, int column, std::string_view cp437, uint8_t attr);
void SetMenuAttr(MenuCells& cells, int row, int column, uint8_t attr);
uint8_t MenuChar(const MenuCells& cells, int row, int column);
uint8_t MenuAttr(const MenuCells& cells, int row, int column);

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
// Row 23 in inverse video with "OPERATION EN COURS - VEUILLEZ PATIENTER".
void ComposeBusyBanner(MenuCells& cells);

}  // namespace korvelan
