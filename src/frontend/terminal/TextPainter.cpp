#include "frontend/terminal/TextPainter.h"

#include <curses.h>

#include <cstdio>

#include "platform/Cp437.h"

namespace korvelan::term {

TextPainter::TextPainter(int colours, std::string cursor_style, RawWriter write_raw)
    : colours_(colours), cursor_style_(std::move(cursor_style)), write_raw_(std::move(write_raw)) {
  SetUpColours();
}

void TextPainter::SetUpColours() {
  // Colour pairs are numbered background * K + foreground, K = 16 with 16
  // colours or more, 8 below (bright is then bold); pair 0 is black on
  // black, set as the default colours.
  int per_row = colours_ >= 16 ? 16 : 8;
  bool colour_ok = colours_ >= 8 && COLOR_PAIRS >= 8 * per_row;
  if (!colour_ok) colours_ = 0;
  if (colour_ok) {
    int black = TerminalColour(0, colours_);
    assume_default_colors(black, black);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < per_row; ++fg) {
        int pair = bg * per_row + fg;
        if (pair != 0)
          init_pair(static_cast<short>(pair), static_cast<short>(TerminalColour(fg, colours_)),
                    static_cast<short>(TerminalColour(bg, colours_)));
      }
  }
  for (int attr = 0; attr < 256; ++attr) {
    CellLook look = LookOfAttribute(static_cast<uint8_t>(attr), colours_);
    attr_t a = A_NORMAL;
    if (look.bold) a |= A_BOLD;
    if (look.blink) a |= A_BLINK;
    if (look.reverse) a |= A_REVERSE;
    if (look.underline) a |= A_UNDERLINE;
    attrs_[attr] = static_cast<unsigned>(a);
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    pairs_[attr] = colour_ok ? static_cast<short>(bg * per_row + (fg & (per_row - 1))) : 0;
  }
}

void TextPainter::Invalidate() {
  valid_ = false;
}

void TextPainter::PutCell(int row, int column, uint8_t ch, uint8_t attr) {
  wchar_t glyph[2] = {static_cast<wchar_t>(kCp437ToUnicode[ch]), 0};
  cchar_t cell;
  setcchar(&cell, glyph, static_cast<attr_t>(attrs_[attr]), pairs_[attr], nullptr);
  // The bottom right cell reports an error (the cursor cannot advance) but
  // is drawn.
  mvwadd_wch(stdscr, row, column, &cell);
}

bool TextPainter::Paint(const TextScreen& text, const MouseOverlay& overlay) {
  CursorLook look =
      CursorLookOf(text.CursorRow(), text.CursorColumn(), text.CursorStart(), text.CursorEnd());
  bool cells_same = valid_ && generation_ == text.Generation() && overlay_ == overlay;
  bool cursor_same = valid_ && look == cursor_look_ &&
                     (look == CursorLook::kHidden ||
                      (cursor_row_ == text.CursorRow() && cursor_column_ == text.CursorColumn()));
  if (cells_same && cursor_same) return false;

  bool changed = !valid_;
  if (!valid_) clearok(curscr, TRUE);
  if (!cells_same) {
    const auto& memory = text.Memory();
    int overlay_index =
        overlay.visible ? (overlay.row * TextScreen::kColumns + overlay.column) : -1;
    for (int row = 0; row < TextScreen::kRows; ++row)
      for (int column = 0; column < TextScreen::kColumns; ++column) {
        int index = row * TextScreen::kColumns + column;
        uint8_t ch = memory[2 * index], attr = memory[2 * index + 1];
        if (index == overlay_index) {
          uint16_t word = MouseCursorCell(static_cast<uint16_t>(attr << 8 | ch),
                                          overlay.screen_mask, overlay.cursor_mask);
          ch = static_cast<uint8_t>(word & 0xFF);
          attr = static_cast<uint8_t>(word >> 8);
        }
        if (valid_ && shown_[2 * index] == ch && shown_[2 * index + 1] == attr) continue;
        shown_[2 * index] = ch;
        shown_[2 * index + 1] = attr;
        PutCell(row, column, ch, attr);
        changed = true;
      }
    generation_ = text.Generation();
    overlay_ = overlay;
  }

  if (look != CursorLook::kHidden) wmove(stdscr, text.CursorRow(), text.CursorColumn());
  bool send_style = false;
  if (!cursor_same || !valid_) {
    send_style = look != CursorLook::kHidden && !cursor_style_.empty() && write_raw_ &&
                 (!cursor_style_sent_ || styled_look_ != look);
    leaveok(stdscr, look == CursorLook::kHidden ? TRUE : FALSE);
    changed = true;
  }
  valid_ = true;
  cursor_look_ = look;
  cursor_row_ = text.CursorRow();
  cursor_column_ = text.CursorColumn();
  if (changed) {
    wnoutrefresh(stdscr);
    doupdate();
    curs_set(look == CursorLook::kHidden ? 0 : 1);
  }
  if (send_style) {
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, cursor_style_.c_str(), CursorStyleParameter(look));
    write_raw_(sequence);
    cursor_style_sent_ = true;
    styled_look_ = look;
  }
  return changed;
}

}  // namespace korvelan::term
