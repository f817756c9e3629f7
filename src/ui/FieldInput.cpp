#include "ui/FieldInput.h"

#include <algorithm>
#include <utility>

#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/Input.h"
#include "ui/NumberSyntax.h"

namespace korvelan {

namespace {

constexpr int kMaxLength = static_cast<int>(kMaxStringLength);
// One past the last character a text can hold: typing beyond the text
// moves the cursor no further.
constexpr int kLastEditPos = kMaxLength + 1;
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

void CutToMaximum(std::string& text) {
  if (static_cast<int>(text.size()) > kMaxLength) text.resize(kMaxLength);
}

// Deletes the character at 1-based `pos` when there is one and keeps the
// length with a blank at the end.
void DeleteAt(std::string& text, int pos) {
  if (pos < 1 || pos > static_cast<int>(text.size())) return;
  text.erase(static_cast<size_t>(pos - 1), 1);
  text += ' ';
}

// The rows the screen scrolled while the text was written from the anchor
// and followed by a line break: Crt wraps after column 80 and scrolls below
// row 25. With the usual two rows of text this brings an anchor below row 23
// back to row 23; a longer text near the bottom is followed the same way.
int ScrolledRows(int anchor_column, int anchor_row, size_t length) {
  const int end_row =
      anchor_row + (anchor_column - 1 + static_cast<int>(length)) / kScreenColumns + 1;
  return std::max(0, end_row - kScreenRows);
}

// The screen cell of 1-based text position `pos`, the text starting at the
// anchor and wrapping after column 80.
void PlaceCursor(int anchor_column, int anchor_row, int pos) {
  const int offset = anchor_column - 1 + pos - 1;
  const int row = std::min(kScreenRows, anchor_row + offset / kScreenColumns);
  crt().GotoXY(offset % kScreenColumns + 1, row);
}

}  // namespace

LineEdit::LineEdit(std::string initial) : text(std::move(initial)) {
  CutToMaximum(text);
  text.append(kEditableBlanks, ' ');
  CutToMaximum(text);
}

bool LineEdit::Apply(uint8_t key) {
  switch (key) {
    case keycode::kInsert:
    case keycode::kTab:
      insert_mode = !insert_mode;
      return false;
    case keycode::kBackspace:
    case keycode::kBackspaceChar:
      if (edit_pos > 1) {
        DeleteAt(text, edit_pos - 1);
        --edit_pos;
      }
      return false;
    case keycode::kDelete:
      DeleteAt(text, edit_pos);
      return false;
    case keycode::kLeft:
    case keycode::kCtrlS:
      if (edit_pos > 1) --edit_pos;
      return false;
    case keycode::kRight:
    case keycode::kCtrlD:
      if (edit_pos < kRightLimit) ++edit_pos;
      return false;
    case keycode::kEnter:
    case keycode::kCtrlZ:
      return true;
    default:
      break;
  }
  if (key < keycode::kFirstTyped || key > keycode::kLastTyped) return false;
  const char ch = static_cast<char>(key);
  if (edit_pos <= kMaxLength) {
    if (insert_mode) {
      // Beyond the end the character goes where the cursor shows it.
      if (static_cast<int>(text.size()) < edit_pos - 1)
        text.resize(static_cast<size_t>(edit_pos - 1), ' ');
      text.insert(static_cast<size_t>(edit_pos - 1), 1, ch);
      CutToMaximum(text);
    } else if (edit_pos <= static_cast<int>(text.size())) {
      text[static_cast<size_t>(edit_pos - 1)] = ch;
    }
  }
  if (edit_pos < kLastEditPos) ++edit_pos;
  return false;
}

std::string LineEdit::Result() const {
  size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

void ReadLine(std::string& text, int16_t& error) {
  LineEdit edit(text);
  SetEditCursor(false);
  error = 0;
  const int anchor_column = crt().WhereX();
  int anchor_row = crt().WhereY();

  for (;;) {
    crt().GotoXY(anchor_column, anchor_row);
    crt().WriteLn(edit.text);
    anchor_row =
        std::max(1, anchor_row - ScrolledRows(anchor_column, anchor_row, edit.text.size()));
    PlaceCursor(anchor_column, anchor_row, edit.edit_pos);

    const bool was_insert = edit.insert_mode;
    const bool done = edit.Apply(ReadKeyCode());
    if (edit.insert_mode != was_insert) SetEditCursor(edit.insert_mode);
    if (done) break;
  }

  text = edit.Result();
  crt().GotoXY(anchor_column, anchor_row);
  crt().WriteLn(text);
  SetEditCursor(false);
}

namespace {

// The shared frame of the number readers: an empty field, nothing typed
// keeps the value, a refused text gives 0 and error 1.
template <typename Number, typename Parser>
void ReadNumber(Number& value, int16_t& error, Parser parse) {
  std::string buffer;
  ReadLine(buffer, error);
  if (buffer.empty()) {
    error = 0;
    return;
  }
  Number parsed{};
  if (parse(buffer, parsed)) {
    value = parsed;
    error = 0;
  } else {
    value = 0;
    error = 1;
  }
}

}  // namespace

void ReadInteger(int16_t& value, int16_t& error) {
  ReadNumber(value, error, [](std::string_view s, int16_t& v) { return ParseInteger(s, v); });
}

void ReadReal(double& value, int16_t& error) {
  ReadNumber(value, error, [](std::string_view s, double& v) { return ParseReal(s, v); });
}

}  // namespace korvelan
