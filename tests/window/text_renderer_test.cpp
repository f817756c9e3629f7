// The pictures of the text and graphics screens, read back pixel by pixel.

#include "frontend/window/TextRenderer.h"

#include <gtest/gtest.h>

#include "frontend/window/Font8x16.h"

namespace korvelan::window {
namespace {

constexpr uint32_t kBlack = kPcPalette[0];
constexpr uint32_t kBlue = kPcPalette[1];
constexpr uint32_t kRed = kPcPalette[4];
constexpr uint32_t kBrown = kPcPalette[6];
constexpr uint32_t kGrey = kPcPalette[7];
constexpr uint32_t kYellow = kPcPalette[14];
constexpr uint32_t kWhite = kPcPalette[15];

class TextRendererTest : public ::testing::Test {
 protected:
  TextRendererTest() {
    for (int r = 0; r < TextScreen::kRows; ++r)
      for (int c = 0; c < TextScreen::kColumns; ++c) text_.Put(r, c, ' ', 0x07);
    text_.SetCursorShape(0x20, 0);  // hidden unless a test shows it
  }
  void Render() { RenderText(text_, look_, pixels_); }
  uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y * kTextWidthPx + x)]; }
  // The pixel of glyph dot (gx, gy) in cell (row, column).
  uint32_t Dot(int row, int column, int gx, int gy) const {
    return At(column * kCellWidthPx + gx, row * kCellHeightPx + gy);
  }
  // Whether the cell shows exactly `code`'s glyph in `fg` on `bg`.
  bool ShowsGlyph(int row, int column, uint8_t code, uint32_t fg, uint32_t bg) const {
    const Glyph16& g = Font8x16Glyph(code);
    for (int y = 0; y < kCellHeightPx; ++y)
      for (int x = 0; x < kCellWidthPx; ++x)
        if (Dot(row, column, x, y) != ((g[static_cast<size_t>(y)] & (0x80 >> x)) ? fg : bg))
          return false;
    return true;
  }
  TextScreen text_;
  TextLook look_;
  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(kTextWidthPx * kTextHeightPx, 0x12345678);
};

TEST_F(TextRendererTest, CellsInTheirColours) {
  text_.Put(0, 0, 'A', 0x1E);     // yellow on blue
  text_.Put(24, 79, 0xC9, 0x4F);  // ╔ white on red, the last cell
  text_.Put(12, 40, 0xDB, 0x06);  // █ brown
  Render();
  EXPECT_TRUE(ShowsGlyph(0, 0, 'A', kYellow, kBlue));
  EXPECT_TRUE(ShowsGlyph(24, 79, 0xC9, kWhite, kRed));
  EXPECT_TRUE(ShowsGlyph(12, 40, 0xDB, kBrown, kBlack));
  EXPECT_TRUE(ShowsGlyph(0, 1, ' ', kGrey, kBlack));
  EXPECT_EQ(At(kTextWidthPx - 1, kTextHeightPx - 1), kRed);  // every pixel written
}

// Bit 7 blinks the foreground: the background stays, the glyph goes.
TEST_F(TextRendererTest, BlinkingCharacters) {
  text_.Put(3, 5, 'X', 0x8F | 0x20);  // blinking white on green
  text_.Put(3, 6, 'Y', 0x0F);
  Render();
  EXPECT_TRUE(ShowsGlyph(3, 5, 'X', kWhite, kPcPalette[2]));
  look_.blink_shown = false;
  Render();
  EXPECT_TRUE(ShowsGlyph(3, 5, ' ', kWhite, kPcPalette[2]));
  EXPECT_TRUE(ShowsGlyph(3, 6, 'Y', kWhite, kBlack));
}

TEST_F(TextRendererTest, WhatBlinks) {
  EXPECT_EQ(WhatBlinks(text_, look_), (BlinkNeeds{false, false}));
  text_.Put(24, 79, 'a', 0x87);
  EXPECT_EQ(WhatBlinks(text_, look_), (BlinkNeeds{false, true}));
  text_.Put(24, 79, 'a', 0x07);
  text_.SetCursorShape(6, 7);
  EXPECT_EQ(WhatBlinks(text_, look_), (BlinkNeeds{true, false}));
  text_.SetCursor(25, 0);  // off the screen
  EXPECT_EQ(WhatBlinks(text_, look_), (BlinkNeeds{false, false}));
  // The mouse cursor's mask can make its cell blink.
  look_.mouse_visible = true;
  look_.cursor_mask = 0x8000;
  EXPECT_EQ(WhatBlinks(text_, look_), (BlinkNeeds{false, true}));
}

struct CursorCase {
  int start, end;
  CursorLines lines;
};

TEST(CursorLinesTest, Shapes) {
  const CursorCase kCases[] = {
      {6, 7, {true, 12, 15}},                   // the underline of the colour adapter, doubled
      {0, 7, {true, 0, 15}},                    // its block
      {15, 15, {true, 15, 15}},                 // the line editor's overwrite cursor
      {0, 15, {true, 0, 15}},                   // its insert cursor
      {13, 14, {true, 13, 14}}, {0x20, 7, {}},  // bit 5: hidden
      {0x26, 0x07, {}},         {7, 6, {}},     // start after end
      {0, 31, {true, 0, 15}},                   // past the cell: cut to it
  };
  for (const CursorCase& c : kCases)
    EXPECT_EQ(CursorLinesOf(c.start, c.end), c.lines) << c.start << ".." << c.end;
}

TEST_F(TextRendererTest, HardwareCursorTakesTheCellsForeground) {
  text_.Put(10, 20, 'a', 0x1E);
  text_.SetCursor(10, 20);
  text_.SetCursorShape(6, 7);
  Render();
  for (int y = 0; y < kCellHeightPx; ++y)
    for (int x = 0; x < kCellWidthPx; ++x) {
      const bool glyph = Font8x16Glyph('a')[static_cast<size_t>(y)] & (0x80 >> x);
      const uint32_t expected = y >= 12 ? kYellow : (glyph ? kYellow : kBlue);
      EXPECT_EQ(Dot(10, 20, x, y), expected) << x << "," << y;
    }
  // The blinking cursor in its dark phase leaves the cell as it is.
  look_.cursor_shown = false;
  Render();
  EXPECT_TRUE(ShowsGlyph(10, 20, 'a', kYellow, kBlue));
  // A block covers the whole cell.
  look_.cursor_shown = true;
  text_.SetCursorShape(0, 7);
  Render();
  EXPECT_TRUE(ShowsGlyph(10, 20, 0xDB, kYellow, kBlue));
}

// The driver's text cursor: (cell & screen mask) ^ cursor mask, drawn over
// the cell without touching video memory.
TEST_F(TextRendererTest, MouseCursorOverlay) {
  text_.Put(4, 9, 'M', 0x1F);
  const auto memory_before = text_.Memory();
  look_.mouse_visible = true;
  look_.mouse_row = 4;
  look_.mouse_column = 9;
  look_.screen_mask = 0x77FF;  // the driver's default: attribute inverted
  look_.cursor_mask = 0x7700;
  Render();
  // 0x1F4D & 0x77FF = 0x174D, ^ 0x7700 = 0x604D: 'M' in black on brown.
  EXPECT_TRUE(ShowsGlyph(4, 9, 'M', kBlack, kBrown));
  EXPECT_EQ(text_.Memory(), memory_before);
  // A mask that changes the character too.
  look_.screen_mask = 0x0000;
  look_.cursor_mask = 0x4F18;  // ↑ white on red
  Render();
  EXPECT_TRUE(ShowsGlyph(4, 9, 0x18, kWhite, kRed));
  EXPECT_TRUE(ShowsGlyph(4, 10, ' ', kGrey, kBlack));
  look_.mouse_visible = false;
  Render();
  EXPECT_TRUE(ShowsGlyph(4, 9, 'M', kWhite, kBlue));
}

TEST(GraphicsRendererTest, FramebufferColours) {
  std::vector<uint8_t> fb(kGraphicsWidthPx * kGraphicsHeightPx, 0);
  fb[0] = 15;
  fb[static_cast<size_t>(479 * 640 + 639)] = 15;
  fb[static_cast<size_t>(100 * 640 + 200)] = 0x1F;  // only the colour bits count
  std::vector<uint32_t> pixels(kGraphicsWidthPx * kGraphicsHeightPx, 0x12345678);
  RenderGraphics(fb, pixels);
  EXPECT_EQ(pixels[0], kWhite);
  EXPECT_EQ(pixels[1], kBlack);
  EXPECT_EQ(pixels.back(), kWhite);
  EXPECT_EQ(pixels[static_cast<size_t>(100 * 640 + 200)], kWhite);
  // A framebuffer too short is black beyond its end, never read past.
  std::vector<uint8_t> short_fb(10, 15);
  RenderGraphics(short_fb, pixels);
  EXPECT_EQ(pixels[9], kWhite);
  EXPECT_EQ(pixels[10], kBlack);
}

TEST(GraphicsRendererTest, SmallTargetsAreLeftAlone) {
  TextScreen text;
  std::vector<uint32_t> small(100, 7);
  RenderText(text, TextLook{}, small);
  RenderGraphics(std::vector<uint8_t>(10, 15), small);
  EXPECT_EQ(small[0], 7u);
}

}  // namespace
}  // namespace korvelan::window
