// Text on the graphics screen, in the 8 x 8 bitmap font.

#include <algorithm>
#include <cstdint>

#include "platform/Graph.h"

namespace korvelan {

// Both values are checked before either is stored, so a bad one leaves the pair as it was.
void Graph::SetTextJustify(int horizontal, int vertical) {
  if (horizontal < bgi::LeftText || horizontal > bgi::RightText || vertical < bgi::BottomText ||
      vertical > bgi::TopText) {
    result_ = bgi::grError;
    return;
  }
  justify_h_ = horizontal;
  justify_v_ = vertical;
}

void Graph::SetTextStyle(int font, int direction, int size) {
  if (font < bgi::DefaultFont || font > bgi::GothicFont) {
    result_ = bgi::grInvalidFontNum;
    return;
  }
  // A bad font number has returned before this point and changed nothing, whereas a bad direction
  // still lets font and size take effect.
  font_ = font;
  text_size_ = std::clamp(size, 1, 10);
  if (direction != bgi::HorizDir) result_ = bgi::grError;
}

int Graph::TextHeight(std::string_view /*text*/) const {
  return 8 * text_size_;
}

int Graph::TextWidth(std::string_view text) const {
  // Capping the length at 2^20 keeps the product within int: at size 10 it is at most 83,886,080.
  return 8 * text_size_ * static_cast<int>(std::min<size_t>(text.size(), 1 << 20));
}

// Draws `text` with the point the justification names at screen position
// x, y; pixels outside the drawing bounds are left out one by one.
void Graph::DrawText(int64_t x, int64_t y, std::string_view text) {
  const int64_t cell = 8 * text_size_;
  const int64_t width = cell * static_cast<int64_t>(text.size());
  // The anchor is itself a pixel of the text, hence the - 1. Three characters at size 1 are 24
  // wide: right-justified at x = 100 they cover 77 to 100, centred they start at 88. With
  // BottomText at y = 50 the rows are 43 to 50.
  int64_t left = x, top = y;
  if (justify_h_ == bgi::CenterText) left -= width / 2;
  if (justify_h_ == bgi::RightText) left -= width - 1;
  if (justify_v_ == bgi::CenterText) top -= cell / 2;
  if (justify_v_ == bgi::BottomText) top -= cell - 1;
  RecordText(x, y, left, top, width, cell, text);
  const Bounds b = DrawingBounds();
  const int64_t n = text_size_;
  for (size_t k = 0; k < text.size(); ++k) {
    const int64_t glyph_left = left + static_cast<int64_t>(k) * cell;
    // Skips characters wholly left or right of the bounds; rows are tested pixel by pixel below.
    if (glyph_left > b.x2 || glyph_left + cell <= b.x1) continue;
    // The cast matters where char is signed: codes from 128 up would otherwise give a wrong index.
    const auto& glyph = kFont8x8[static_cast<uint8_t>(text[k])];
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if ((glyph[row] & (0x80 >> column)) == 0) continue;
        // Each lit font bit becomes an n x n block: at size 2, column 3 covers offsets 6 and 7.
        for (int64_t dy = 0; dy < n; ++dy) {
          for (int64_t dx = 0; dx < n; ++dx) {
            const int64_t px = glyph_left + column * n + dx, py = top + row * n + dy;
            if (px >= b.x1 && px <= b.x2 && py >= b.y1 && py <= b.y2) Write(px, py, kWhite);
          }
        }
      }
    }
  }
}

void Graph::RecordText(int64_t x, int64_t y, int64_t left, int64_t top, int64_t width,
                       int64_t height, std::string_view text) {
  TextRun run;
  run.text = std::string(text);
  // Empty text has width 0, so x2 falls one short of x1 and the box counts as empty.
  run.box = {Nearest(left), Nearest(top), Nearest(left + width - 1), Nearest(top + height - 1)};
  run.anchor_x = Nearest(x), run.anchor_y = Nearest(y);
  run.justify_h = justify_h_, run.justify_v = justify_v_;
  run.char_size = text_size_;
  run.colour = kWhite;
  recorder_.AddText(std::move(run), DrawingBox());
}

void Graph::OutText(std::string_view text) {
  if (!active_) return;
  DrawText(int64_t{cp_x_} + vp_x1_, int64_t{cp_y_} + vp_y1_, text);
  // The position is relative to the viewport, so the width is added without the origin; the sum is
  // made in 64 bits and clamped to int.
  if (justify_h_ == bgi::LeftText)
    cp_x_ = static_cast<int>(
        std::clamp<int64_t>(int64_t{cp_x_} + TextWidth(text), INT32_MIN, INT32_MAX));
}

void Graph::OutTextXY(int x, int y, std::string_view text) {
  if (!active_) return;
  DrawText(int64_t{x} + vp_x1_, int64_t{y} + vp_y1_, text);
}

}  // namespace korvelan
