#pragma once
// The text output of the program, as the Crt unit of the PC runtime gave it:
// a cursor in 1-based columns and rows, characters written in TextAttr,
// wrapping after column 80 and scrolling up after row 25. The BEL character
// (7) rings the bell instead of being shown; CR returns to column 1, LF goes
// down one row (scrolling at the bottom), BS moves one column left.

#include <cstdint>
#include <string_view>

namespace korvelan {

class Machine;
class TextScreen;

class Crt {
 public:
  Crt(Machine& machine, TextScreen& screen) : machine_(machine), screen_(screen) {}

  void GotoXY(int column, int row);  // ignored when outside 1..80, 1..25
  int WhereX() const;                // 1-based column
  int WhereY() const;                // 1-based row
  void Write(std::string_view cp437);
  void Write(char ch);
  void WriteLn(std::string_view cp437 = {});
  void WriteInt(long value);  // plain decimal, no padding
  void ClrScr();              // blanks in TextAttr, cursor at 1,1
  void ClrEol();              // blanks from the cursor to the end of the row
  uint8_t TextAttr() const { return text_attr_; }
  void SetTextAttr(uint8_t attr) { text_attr_ = attr; }
  void HighVideo() { text_attr_ |= 0x08; }
  void LowVideo() { text_attr_ &= 0xF7; }
  void TextColor(int colour);       // foreground 0..15 (+128 blink)
  void TextBackground(int colour);  // background 0..7

 private:
  void Scroll();
  void Newline();
  Machine& machine_;
  TextScreen& screen_;
  uint8_t text_attr_ = 0x07;
};

}  // namespace korvelan
