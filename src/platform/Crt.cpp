/*
 * Writes text at the cursor of an 80-column style cell screen, each cell being a character byte
 * followed by an attribute byte. Callers count columns and rows from 1, the screen from 0. String
 * and number output goes through the single-character Write, which handles control codes, wrapping
 * and scrolling; colour changes affect only cells written or blanked afterwards.
 */
#include "platform/Crt.h"

#include <string>

#include "platform/Machine.h"
#include "platform/TextScreen.h"

namespace korvelan {

void Crt::GotoXY(int column, int row) {
  // A position off the screen leaves the cursor where it was.
  if (column < 1 || column > TextScreen::kColumns || row < 1 || row > TextScreen::kRows) return;
  screen_.SetCursor(row - 1, column - 1);
}

int Crt::WhereX() const {
  return screen_.CursorColumn() + 1;
}
int Crt::WhereY() const {
  return screen_.CursorRow() + 1;
}

void Crt::Scroll() {
  std::array<uint8_t, TextScreen::kBytes> cells = screen_.Memory();
  const int row_bytes = TextScreen::kColumns * 2;
  // Copying upwards in ascending order reads each cell before it is overwritten.
  for (int i = 0; i < TextScreen::kBytes - row_bytes; ++i) cells[i] = cells[i + row_bytes];
  for (int i = TextScreen::kBytes - row_bytes; i < TextScreen::kBytes; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = text_attr_;
  }
  screen_.CopyIn(cells);
}

void Crt::Newline() {
  int row = screen_.CursorRow() + 1;
  if (row >= TextScreen::kRows) {
    Scroll();
    row = TextScreen::kRows - 1;
  }
  // The column is kept, so a line feed only moves down; WriteLn sends a carriage return first to
  // reach the left edge.
  screen_.SetCursor(row, screen_.CursorColumn());
}

void Crt::Write(char c) {
  const uint8_t ch = static_cast<uint8_t>(c);
  switch (ch) {
    case 7:
      machine_.Bell();
      return;
    case 8:
      if (screen_.CursorColumn() > 0)
        screen_.SetCursor(screen_.CursorRow(), screen_.CursorColumn() - 1);
      return;
    case 10:
      Newline();
      return;
    case 13:
      screen_.SetCursor(screen_.CursorRow(), 0);
      return;
    default:
      break;
  }
  screen_.Put(screen_.CursorRow(), screen_.CursorColumn(), ch, text_attr_);
  int column = screen_.CursorColumn() + 1;
  // Filling the last column wraps at once, so a character in the bottom right cell scrolls the
  // screen.
  if (column >= TextScreen::kColumns) {
    screen_.SetCursor(screen_.CursorRow(), 0);
    Newline();
  } else {
    screen_.SetCursor(screen_.CursorRow(), column);
  }
}

void Crt::Write(std::string_view cp437) {
  for (char c : cp437) Write(c);
  machine_.MaybePresent();
}

void Crt::WriteLn(std::string_view cp437) {
  Write(cp437);
  Write('\r');
  Write('\n');
}

void Crt::WriteInt(long value) {
  Write(std::to_string(value));
}

void Crt::ClrScr() {
  std::array<uint8_t, TextScreen::kBytes> cells;
  for (int i = 0; i < TextScreen::kBytes; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = text_attr_;
  }
  screen_.CopyIn(cells);
  screen_.SetCursor(0, 0);
}

void Crt::ClrEol() {
  for (int c = screen_.CursorColumn(); c < TextScreen::kColumns; ++c)
    screen_.Put(screen_.CursorRow(), c, ' ', text_attr_);
}

void Crt::TextColor(int colour) {
  // Keeps the background bits and replaces the rest, bit 7 included: 0x1F with colour 14 becomes
  // 0x1E.
  text_attr_ = static_cast<uint8_t>((text_attr_ & 0x70) | (colour & 0x8F));
}

void Crt::TextBackground(int colour) {
  // Only three bits of background fit, and bit 7 is kept: 0x1E with colour 4 becomes 0x4E.
  text_attr_ = static_cast<uint8_t>((text_attr_ & 0x8F) | ((colour & 0x07) << 4));
}

}  // namespace korvelan
