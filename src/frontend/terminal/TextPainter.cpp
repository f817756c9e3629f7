#include "frontend/terminal/TextPainter.h"

#include <wchar.h>

#include <cstdio>

#include "platform/Cp437.h"

namespace korvelan::term {

namespace {

void AddCode(std::string& codes, std::string_view code) {
  if (!codes.empty()) codes += ';';
  codes += code;
}

// With 16 colours, 8 to 15 use the bright codes: foreground 12 gives 30 + 60 + 12 - 8 = 94. With
// only 8, the colour must be below 8, because 30 + 8 would be 38, which opens an extended colour.
std::string ColourCode(int colour, bool background, int colours) {
  if (colours >= 256) return (background ? "48;5;" : "38;5;") + std::to_string(colour);
  const int base = background ? 40 : 30;
  if (colours >= 16 && colour >= 8) return std::to_string(base + 60 + colour - 8);
  return std::to_string(base + colour);
}

// The SGR parameters that turn the look `from` (null: not known) into `to`.
std::string LookChange(const CellLook* from, const CellLook& to, int colours) {
  // Attributes are switched off with code 0, which also drops the colours, so everything wanted is
  // sent again: bold to plain, both colour 1 on 0, gives "0;31;40".
  const bool turns_off = from == nullptr || (from->bold && !to.bold) ||
                         (from->blink && !to.blink) || (from->reverse && !to.reverse) ||
                         (from->underline && !to.underline);
  std::string codes;
  if (turns_off) codes = "0";
  auto on = [&](bool now, bool before, std::string_view code) {
    if (now && (turns_off || !before)) AddCode(codes, code);
  };
  on(to.bold, from && from->bold, "1");
  on(to.underline, from && from->underline, "4");
  on(to.blink, from && from->blink, "5");
  on(to.reverse, from && from->reverse, "7");
  if (colours >= 8) {
    if (turns_off || from->foreground != to.foreground)
      AddCode(codes, ColourCode(to.foreground, false, colours));
    if (turns_off || from->background != to.background)
      AddCode(codes, ColourCode(to.background, true, colours));
  }
  return codes;
}

}  // namespace

// Fewer than 8 colours count as none; LookChange then sends no colour codes.
TextPainter::TextPainter(int colours, std::string cursor_style, RawWriter write_raw)
    : colours_(colours >= 8 ? colours : 0),
      cursor_style_(std::move(cursor_style)),
      write_raw_(std::move(write_raw)) {}

void TextPainter::Invalidate() {
  valid_ = false;
}

void TextPainter::SetOrigin(int row, int column) {
  if (row == origin_row_ && column == origin_column_) return;
  origin_row_ = row;
  origin_column_ = column;
  valid_ = false;
}

void TextPainter::MoveTo(std::string& out, int row, int column) {
  if (row == at_row_ && column == at_column_) return;
  if (row == at_row_ && at_column_ >= 0)
    out += "\x1b[" + std::to_string(origin_column_ + column + 1) + "G";
  else
    out += "\x1b[" + std::to_string(origin_row_ + row + 1) + ";" +
           std::to_string(origin_column_ + column + 1) + "H";
  at_row_ = row;
  at_column_ = column;
}

void TextPainter::SetLook(std::string& out, uint8_t attr) {
  if (look_attr_ == attr) return;
  const CellLook to = LookOfAttribute(attr, colours_);
  CellLook from;
  if (look_attr_ >= 0) from = LookOfAttribute(static_cast<uint8_t>(look_attr_), colours_);
  const std::string codes = LookChange(look_attr_ >= 0 ? &from : nullptr, to, colours_);
  // Two attributes can share one look, and then nothing may be sent: a sequence without codes
  // would reset the look instead of keeping it.
  if (!codes.empty()) out += "\x1b[" + codes + "m";
  look_attr_ = attr;
}

void TextPainter::PutCell(std::string& out, int row, int column, uint8_t ch, uint8_t attr) {
  MoveTo(out, row, column);
  SetLook(out, attr);
  out += Cp437ByteToUtf8(ch);
  // A character the terminal may draw wider, or the last column (where the
  // cursor waits to wrap), leaves the cursor where it is not known.
  ++at_column_;
  if (at_column_ >= TextScreen::kColumns || wcwidth(static_cast<wchar_t>(kCp437ToUnicode[ch])) != 1)
    at_row_ = at_column_ = -1;
}

bool TextPainter::Paint(const TextScreen& text, const MouseOverlay& overlay) {
  CursorLook look =
      CursorLookOf(text.CursorRow(), text.CursorColumn(), text.CursorStart(), text.CursorEnd());
  // An unchanged generation spares the scan of the memory, so it has to change whenever a cell
  // does. The position of a hidden cursor is ignored.
  bool cells_same = valid_ && generation_ == text.Generation() && overlay_ == overlay;
  bool cursor_same = valid_ && look == cursor_look_ &&
                     (look == CursorLook::kHidden ||
                      (cursor_row_ == text.CursorRow() && cursor_column_ == text.CursorColumn()));
  if (cells_same && cursor_same) return false;

  std::string out;
  if (!valid_) {
    // Whatever else was on the terminal goes, in the PC's black.
    out += colours_ >= 8 ? "\x1b[0;" + ColourCode(TerminalColour(0, colours_), true, colours_) + "m"
                         : std::string("\x1b[0m");
    // Many terminals erase with the current background, so the colour has to be set before this.
    out += "\x1b[2J";
    at_row_ = at_column_ = -1;
    look_attr_ = -1;
  }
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
        // shown_ holds the cell with the mouse overlay applied. When the mouse moves on, its old
        // cell differs from the memory and is repainted without special handling.
        if (valid_ && shown_[2 * index] == ch && shown_[2 * index + 1] == attr) continue;
        shown_[2 * index] = ch;
        shown_[2 * index + 1] = attr;
        PutCell(out, row, column, ch, attr);
      }
    generation_ = text.Generation();
    overlay_ = overlay;
  }

  // The hardware cursor: back at its place when it shows, its shape when it
  // changed.
  const bool show = look != CursorLook::kHidden;
  // This has to follow the cells, since printing them moves the terminal's cursor.
  if (show) MoveTo(out, text.CursorRow(), text.CursorColumn());
  if (!valid_ || show != cursor_shown_) out += show ? "\x1b[?25h" : "\x1b[?25l";
  cursor_shown_ = show;
  if (show && !cursor_style_.empty() && (!cursor_style_sent_ || styled_look_ != look)) {
    char sequence[32];
    // The style is itself the format, so %d must be its only conversion; a result over 31
    // characters is cut.
    std::snprintf(sequence, sizeof sequence, cursor_style_.c_str(), CursorStyleParameter(look));
    out += sequence;
    cursor_style_sent_ = true;
    styled_look_ = look;
  }
  valid_ = true;
  cursor_look_ = look;
  cursor_row_ = text.CursorRow();
  cursor_column_ = text.CursorColumn();
  // A new generation with identical cells can end here with nothing to send; the state above is
  // recorded all the same.
  if (out.empty()) return false;
  if (write_raw_) write_raw_(out);
  return true;
}

}  // namespace korvelan::term
