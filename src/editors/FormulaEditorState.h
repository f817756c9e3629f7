#pragma once
// The editing rules of the formula editor without the screen: the text shown
// as two rows of 50 characters (positions 1..50 and 51..100), a cursor on one
// of those 100 positions, overwrite or insert mode, one key at a time.

#include <cstdint>
#include <string>

namespace korvelan {

struct FormulaEditState {
  static constexpr int kRowLength = 50;
  static constexpr int kRows = 2;
  static constexpr int kShownLength = kRowLength * kRows;  // positions 1..100
  static constexpr int kMaxLength = 255;                   // never grows beyond

  std::string text;  // CP437, at least 101 characters while editing
  int row = 1;       // 1 or 2
  int column = 1;    // 1..50
  bool insert_mode = false;

  // Starts on `initial` (cut to 255 characters), padded with blanks to 101
  // characters, the cursor on row 1, column 1, overwrite mode.
  explicit FormulaEditState(std::string initial);

  // The 1-based text position under the cursor.
  int Position() const { return (row - 1) * kRowLength + column; }
  // Acts on one key code; true when it ends the editing (Enter, Esc, Ctrl-Z).
  bool Apply(uint8_t key);
  // Puts the cursor on a shown position (row 1..2, column 1..50); anything
  // else is ignored.
  void MoveTo(int new_row, int new_column);
  // The characters of a shown row (1 or 2), 50 of them.
  std::string RowText(int shown_row) const;
  // The text without its trailing blanks.
  std::string Result() const;

 private:
  void MoveLeft();
  void MoveRight();
  void DeleteAt(int pos);
  void Type(char ch);
};

}  // namespace korvelan
