#pragma once
// The text video memory of the PC: 80 x 25 cells of a CP437 character byte
// followed by an attribute byte (foreground 0-15, background 0-7, blink in
// bit 7), rows of 160 bytes, 4000 bytes in all; the hardware cursor; and the
// BIOS word at 0040h:0063h that names the video controller port.

#include <array>
#include <cstdint>

namespace korvelan {

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kBytes = kColumns * kRows * 2;
  static constexpr uint16_t kColourPort = 0x3D4;
  static constexpr uint16_t kMonoPort = 0x3B4;

  TextScreen();

  // Cells count from 0 (row 0 is the top line). Out-of-range cells are ignored
  // on write and read as a blank in attribute 7.
  uint8_t Char(int row, int column) const;
  uint8_t Attr(int row, int column) const;
  void Put(int row, int column, uint8_t ch, uint8_t attr);

  // The 4000 bytes, as a program copies them with a block move.
  const std::array<uint8_t, kBytes>& Memory() const { return memory_; }
  void CopyIn(const std::array<uint8_t, kBytes>& cells);

  // Hardware cursor, 0-based; the shape is the scan-line range of the
  // character cell (BIOS function 1): 6..7 is the underline, 0..7 a block.
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  void SetCursor(int row, int column);
  int CursorStart() const { return cursor_start_; }
  int CursorEnd() const { return cursor_end_; }
  void SetCursorShape(int start_line, int end_line);

  uint16_t VideoPortWord() const { return video_port_; }
  void SetVideoPortWord(uint16_t port) { video_port_ = port; }

  // Bumped by every change, so a front-end knows when to look again.
  uint64_t Generation() const { return generation_; }

 private:
  std::array<uint8_t, kBytes> memory_;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  int cursor_start_ = 6;
  int cursor_end_ = 7;
  uint16_t video_port_ = kColourPort;
  uint64_t generation_ = 0;
};

}  // namespace korvelan
