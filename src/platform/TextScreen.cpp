/*
 * Keeps the text screen as one array of character and attribute pairs, with the cursor beside it.
 * Writes and cursor changes bump the generation counter, even when the new values equal the old
 * ones.
 */
#include "platform/TextScreen.h"

namespace korvelan {

TextScreen::TextScreen() {
  for (int i = 0; i < kBytes; i += 2) {
    memory_[i] = ' ';
    memory_[i + 1] = 0x07;
  }
}

namespace {
bool Inside(int row, int column) {
  return row >= 0 && row < TextScreen::kRows && column >= 0 && column < TextScreen::kColumns;
}
// Does no range check, so callers test Inside first. Row 1, column 2 gives (80 + 2) * 2 = 164,
// with its attribute at 165.
int Offset(int row, int column) {
  return (row * TextScreen::kColumns + column) * 2;
}
}  // namespace

uint8_t TextScreen::Char(int row, int column) const {
  return Inside(row, column) ? memory_[Offset(row, column)] : ' ';
}

uint8_t TextScreen::Attr(int row, int column) const {
  return Inside(row, column) ? memory_[Offset(row, column) + 1] : 0x07;
}

void TextScreen::Put(int row, int column, uint8_t ch, uint8_t attr) {
  if (!Inside(row, column)) return;
  memory_[Offset(row, column)] = ch;
  memory_[Offset(row, column) + 1] = attr;
  ++generation_;
}

void TextScreen::CopyIn(const std::array<uint8_t, kBytes>& cells) {
  memory_ = cells;
  ++generation_;
}

void TextScreen::SetCursor(int row, int column) {
  cursor_row_ = row;
  cursor_column_ = column;
  ++generation_;
}

void TextScreen::SetCursorShape(int start_line, int end_line) {
  cursor_start_ = start_line;
  cursor_end_ = end_line;
  ++generation_;
}

}  // namespace korvelan
