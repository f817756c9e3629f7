#pragma once
// The menu screen's own cell buffer (80 x 25 cells of character and
// attribute, laid out like video memory): composed by the menu bar, and
// written by the busy banner that commands show when they start. Rows and
// columns are 1-based; cells outside the screen are ignored.

#include <array>
#include <cstdint>
#include <string_view>

namespace korvelan {

using MenuCells = std::array<uint8_t, 4000>;

namespace menu_attr {
inline constexpr uint8_t kNormal = 0x07;
inline constexpr uint8_t kInverse = 0x70;
inline constexpr uint8_t kBusyText = 0xF0;  // blinking black on white
}  // namespace menu_attr

void PutMenuCell(MenuCells& cells, int row, int column, uint8_t ch, uint8_t attr);
void PutMenuText(MenuCells& cells, int row, int column, std::string_view cp437, uint8_t attr);
void SetMenuAttr(MenuCells& cells, int row, int column, uint8_t attr);
uint8_t MenuChar(const MenuCells& cells, int row, int column);
uint8_t MenuAttr(const MenuCells& cells, int row, int column);

// The one menu screen buffer of the run, and showing it on the text screen.
MenuCells& MenuBuffer();
void ShowMenuBuffer();

}  // namespace korvelan
