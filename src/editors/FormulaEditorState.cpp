#include "editors/FormulaEditorState.h"

#include <utility>

#include "ui/Keys.h"

namespace korvelan {

FormulaEditState::FormulaEditState(std::string initial) : text(std::move(initial)) {
  if (static_cast<int>(text.size()) > kMaxLength) text.resize(kMaxLength);
  // One blank past the shown positions, so that the character at 100 always
  // exists and a deletion always has a blank to pull in.
  if (static_cast<int>(text.size()) <= kShownLength) text.resize(kShownLength + 1, ' ');
}

void FormulaEditState::MoveTo(int new_row, int new_column) {
  if (new_row < 1 || new_row > kRows || new_column < 1 || new_column > kRowLength) return;
  row = new_row;
  column = new_column;
}

void FormulaEditState::MoveLeft() {
  if (column > 1)
    --column;
  else if (row > 1)
    MoveTo(row - 1, kRowLength);
}

void FormulaEditState::MoveRight() {
  if (column < kRowLength)
    ++column;
  else if (row < kRows)
    MoveTo(row + 1, 1);
}

// Deletes the character at 1-based `pos` and keeps the length with a blank
// at the end.
void FormulaEditState::DeleteAt(int pos) {
  text.erase(static_cast<size_t>(pos - 1), 1);
  text += ' ';
}

void FormulaEditState::Type(char ch) {
  const size_t at = static_cast<size_t>(Position() - 1);
  if (insert_mode) {
    // Characters pushed past position 100 stay in the text, out of sight;
    // only the 256th would be lost, the text holds 255 at most.
    text.insert(at, 1, ch);
    if (static_cast<int>(text.size()) > kMaxLength) text.resize(kMaxLength);
  } else {
    text[at] = ch;
  }
  MoveRight();
}

bool FormulaEditState::Apply(uint8_t key) {
  switch (key) {
    case keycode::kInsert:
    case keycode::kTab:
      insert_mode = !insert_mode;
      return false;
    case keycode::kBackspace:
    case keycode::kBackspaceChar:
      if (Position() > 1) {
        DeleteAt(Position() - 1);
        MoveLeft();
      }
      return false;
    case keycode::kDelete:
      DeleteAt(Position());
      return false;
    case keycode::kDown:
    case keycode::kCtrlE:
      if (row == 1) row = 2;
      return false;
    case keycode::kUp:
    case keycode::kCtrlX:
      if (row == 2) row = 1;
      return false;
    case keycode::kLeft:
    case keycode::kCtrlS:
      MoveLeft();
      return false;
    case keycode::kRight:
    case keycode::kCtrlD:
      MoveRight();
      return false;
    case keycode::kEnter:
    case keycode::kEsc:
    case keycode::kCtrlZ:
      return true;
    default:
      break;
  }
  if (key >= keycode::kFirstTyped && key <= keycode::kLastTyped) Type(static_cast<char>(key));
  return false;
}

std::string FormulaEditState::RowText(int shown_row) const {
  return text.substr(static_cast<size_t>((shown_row - 1) * kRowLength), kRowLength);
}

std::string FormulaEditState::Result() const {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

}  // namespace korvelan
