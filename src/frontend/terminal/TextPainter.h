#pragma once
// Draws the 80 x 25 text video memory on the terminal: each cell as the
// Unicode character its CP437 byte stands for, in the colours of its
// attribute; the mouse driver's text cursor as an overlay that never touches
// video memory; the hardware cursor at its place with its shape. Only the
// cells that changed since the last painting are sent, in one burst, with the
// shortest moves and colour changes the painter knows of (it keeps track of
// the terminal's cursor and colours itself): one changed cell costs about 30
// bytes, a painting in which nothing changed a few comparisons and nothing.
//
// Assumes a UTF-8 terminal with at least 25 rows and 80 columns from the
// origin on.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "frontend/terminal/CellStyle.h"
#include "platform/TextScreen.h"

namespace korvelan::term {

// Where the mouse driver's text cursor is, when it shows.
struct MouseOverlay {
  bool visible = false;
  int row = 0;  // 0-based cell
  int column = 0;
  uint16_t screen_mask = 0x77FF;
  uint16_t cursor_mask = 0x7700;
  bool operator==(const MouseOverlay&) const = default;
};

class TextPainter {
 public:
  // Writes bytes straight to the terminal, after ncurses' own output.
  using RawWriter = std::function<void(std::string_view)>;

  // `colours` is what the terminal offers (ncurses' COLORS, 0 without
  // colour); `cursor_style` the sequence that sets the cursor shape with %d
  // for its DECSCUSR parameter, empty when the terminal cannot; `write_raw`
  // sends the bytes.
  TextPainter(int colours, std::string cursor_style, RawWriter write_raw);

  // The next painting clears the terminal and sends every cell (after a
  // resize, once the graphics screen covered the text, or after anything
  // else wrote to the terminal).
  void Invalidate();

  // The terminal cell (0-based) that shows the screen's top-left cell: a
  // larger terminal shows the 80 x 25 cells in its middle. A new origin
  // repaints everything.
  void SetOrigin(int row, int column);

  // Brings the terminal up to date with `text` and `overlay`. Returns true
  // when something was handed to the terminal.
  bool Paint(const TextScreen& text, const MouseOverlay& overlay);

  int Colours() const { return colours_; }

 private:
  void PutCell(std::string& out, int row, int column, uint8_t ch, uint8_t attr);
  void MoveTo(std::string& out, int row, int column);
  void SetLook(std::string& out, uint8_t attr);

  int colours_;
  std::string cursor_style_;
  RawWriter write_raw_;
  bool valid_ = false;
  int origin_row_ = 0;
  int origin_column_ = 0;
  uint64_t generation_ = 0;
  MouseOverlay overlay_;
  // The cells as last painted, character and attribute like video memory.
  std::array<uint8_t, TextScreen::kBytes> shown_{};
  CursorLook cursor_look_ = CursorLook::kHidden;
  int cursor_row_ = -1;
  int cursor_column_ = -1;
  bool cursor_style_sent_ = false;
  CursorLook styled_look_ = CursorLook::kHidden;
  // What the terminal is at: its cursor (-1: not known) and the attribute
  // whose look it draws in (-1: not known).
  int at_row_ = -1;
  int at_column_ = -1;
  int look_attr_ = -1;
  bool cursor_shown_ = false;
};

}  // namespace korvelan::term
