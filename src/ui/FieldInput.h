#pragma once
// The line editor at the cursor and the two number readers built on it, for
// the dialogs that ask for a bound, a value, a parameter or an equation.

#include <cstdint>
#include <string>

namespace korvelan {

// Edits `text` (CP437, at most 255 characters) in place at the cursor:
// the text is shown followed by 100 blanks, the editable area; overwrite
// mode at first, Insert or Tab toggles insert mode; Backspace, Delete,
// Left/Ctrl+S, Right/Ctrl+D (up to position 100), the characters 0x20 to
// 0x7D; Enter or Ctrl+Z ends. Trailing blanks are removed from the result,
// leading blanks stay. `error` is always 0.
void ReadLine(std::string& text, int16_t& error);

// Read a line from an empty field and convert it (ParseInteger, ParseReal).
// Nothing typed: `value` is kept and `error` is 0. Text that is not a valid
// number: `value` is 0 and `error` is 1. Otherwise the value and error 0.
void ReadInteger(int16_t& value, int16_t& error);
void ReadReal(double& value, int16_t& error);

// The editing rules of ReadLine without the screen, one key at a time.
struct LineEdit {
  static constexpr int kRightLimit = 100;      // Right stops at this position
  static constexpr int kEditableBlanks = 100;  // appended to the text at the start

  std::string text;  // the edited text, editable blanks included
  int edit_pos = 1;  // 1-based cursor position in the text
  bool insert_mode = false;

  // Starts on `initial` cut to 255 characters, with the editable blanks.
  explicit LineEdit(std::string initial);
  // Acts on one key code; true when it ends the edit (Enter, Ctrl+Z).
  bool Apply(uint8_t key);
  // The text without its trailing blanks.
  std::string Result() const;
};

}  // namespace korvelan
