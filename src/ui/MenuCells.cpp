/*
 * Composes an 80 x 25 text screen in memory: each access checks its 1-based position and turns it
 * into a byte offset, and the shared buffer reaches the display only when ShowMenuBuffer hands it
 * to ShowCells.
 */
#include "ui/MenuCells.h"

#include "ui/ShadowScreen.h"

namespace korvelan {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// Row 1, column 1 gives 0 and row 25, column 80 gives 3998, whose attribute is the last byte,
// 3999.
size_t CellIndex(int row, int column) {
  return static_cast<size_t>(((row - 1) * kColumns + (column - 1)) * 2);
}

bool OnScreen(int row, int column) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
}

}  // namespace

void PutMenuCell(MenuCells& cells, int row, int column, uint8_t ch, uint8_t attr) {
  if (!OnScreen(row, column)) return;
  cells[CellIndex(row, column)] = ch;
  cells[CellIndex(row, column) + 1] = attr;
}

void PutMenuText(MenuCells& cells, int row, int column, std::string_view cp437, uint8_t attr) {
  // Text running past column 80 is cut, not continued on the next row.
  for (char c : cp437) PutMenuCell(cells, row, column++, static_cast<uint8_t>(c), attr);
}

void SetMenuAttr(MenuCells& cells, int row, int column, uint8_t attr) {
  if (OnScreen(row, column)) cells[CellIndex(row, column) + 1] = attr;
}

uint8_t MenuChar(const MenuCells& cells, int row, int column) {
  return OnScreen(row, column) ? cells[CellIndex(row, column)] : ' ';
}

uint8_t MenuAttr(const MenuCells& cells, int row, int column) {
  return OnScreen(row, column) ? cells[CellIndex(row, column) + 1] : menu_attr::kNormal;
}

MenuCells& MenuBuffer() {
  static MenuCells cells{};
  return cells;
}

void ShowMenuBuffer() {
  ShowCells(MenuBuffer());
}

}  // namespace korvelan
