// The graphics screen on a terminal: where the picture goes, how the mouse
// maps into it, how the framebuffer is scaled and drawn through chafa.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/terminal/PictureLayout.h"
#include "frontend/terminal/PicturePainter.h"

namespace korvelan::term {
namespace {

constexpr int kW = 640, kH = 480;

struct FitCase {
  const char* what;
  int columns, rows, cell_w, cell_h;
  PictureLayout expected;
};

const FitCase kFitCases[] = {
    // 8 x 16 cells: 640 x 480 is 80 x 30 cells, so the height limits.
    {"80x25, 8x16 cells", 80, 25, 8, 16, {6, 0, 67, 25}},
    {"wide terminal", 200, 50, 8, 16, {33, 0, 133, 50}},
    {"tall terminal", 80, 60, 8, 16, {0, 15, 80, 30}},
    {"square cells", 80, 25, 10, 10, {23, 0, 33, 25}},
    {"one cell", 1, 1, 8, 16, {0, 0, 1, 1}},
    {"nonsense sizes", 0, 0, 0, 0, {0, 0, 1, 1}},
};

TEST(PictureLayoutTest, FitKeepsTheProportions) {
  for (const FitCase& c : kFitCases) {
    PictureLayout got = FitPicture(c.columns, c.rows, c.cell_w, c.cell_h, kW, kH);
    EXPECT_EQ(got.column, c.expected.column) << c.what;
    EXPECT_EQ(got.row, c.expected.row) << c.what;
    EXPECT_EQ(got.width_cells, c.expected.width_cells) << c.what;
    EXPECT_EQ(got.height_cells, c.expected.height_cells) << c.what;
    EXPECT_LE(got.column + got.width_cells, std::max(c.columns, 1)) << c.what;
    EXPECT_LE(got.row + got.height_cells, std::max(c.rows, 1)) << c.what;
  }
}

TEST(PictureLayoutTest, CellsMapToPixelsInsideThePicture) {
  PictureLayout layout{6, 0, 67, 25};
  int x, y;
  CellToPixel(layout, 6, 0, kW, kH, x, y);  // the first cell: its centre
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 9);
  CellToPixel(layout, 72, 24, kW, kH, x, y);  // the last cell
  EXPECT_EQ(x, 635);
  EXPECT_EQ(y, 470);
  CellToPixel(layout, 0, 30, kW, kH, x, y);  // outside: the nearest edge
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 470);
  CellToPixel(layout, 79, 0, kW, kH, x, y);
  EXPECT_EQ(x, 635);
  // The middle cell is in the middle of the screen.
  CellToPixel(layout, 6 + 33, 12, kW, kH, x, y);
  EXPECT_NEAR(x, 320, 10);
  EXPECT_NEAR(y, 240, 10);
}

std::vector<uint8_t> BlackScreen() {
  return std::vector<uint8_t>(kW * kH, 0);
}

TEST(PictureLayoutTest, ShrinkingKeepsOnePixelLines) {
  std::vector<uint8_t> pixels = BlackScreen();
  for (int x = 0; x < kW; ++x) pixels[237 * kW + x] = 15;  // a horizontal line
  for (int y = 0; y < kH; ++y) pixels[y * kW + 333] = 15;  // a vertical one
  const int ow = 134, oh = 100;
  std::vector<uint8_t> small = ScalePixels(pixels, kW, kH, ow, oh);
  ASSERT_EQ(small.size(), static_cast<size_t>(ow * oh));
  int line_row = 237 * oh / kH, line_column = 333 * ow / kW;
  for (int x = 0; x < ow; ++x) EXPECT_EQ(small[line_row * ow + x], 15) << "column " << x;
  for (int y = 0; y < oh; ++y) EXPECT_EQ(small[y * ow + line_column], 15) << "row " << y;
  int lit = 0;
  for (uint8_t p : small) lit += p != 0;
  EXPECT_EQ(lit, ow + oh - 1);  // nothing else lights up
}

TEST(PictureLayoutTest, GrowingRepeatsPixels) {
  std::vector<uint8_t> pixels = {0, 15, 4, 1};  // 2 x 2
  std::vector<uint8_t> big = ScalePixels(pixels, 2, 2, 4, 4);
  const std::vector<uint8_t> expected = {0, 0, 15, 15, 0, 0, 15, 15, 4, 4, 1, 1, 4, 4, 1, 1};
  EXPECT_EQ(big, expected);
  std::vector<uint8_t> rgba = PixelsToRgba({6, 15});
  const std::vector<uint8_t> expected_rgba = {0xAA, 0x55, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(rgba, expected_rgba);
}

TEST(PictureLayoutTest, BrailleMosaicDots) {
  // Two cells side by side, 4 x 4 dots: the left cell has its top-left and
  // bottom-right dots in white, the right one its whole left column in red.
  std::vector<uint8_t> dots = {
      15, 0,  4, 0,  //
      0,  0,  4, 0,  //
      0,  0,  4, 0,  //
      0,  15, 4, 0,
  };
  std::vector<MosaicCell> cells = BrailleMosaic(dots, 2, 1);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].glyph, U'\u2881');  // dots 1 and 8
  EXPECT_EQ(cells[0].colour, 15);
  EXPECT_EQ(cells[1].glyph, U'\u2847');  // dots 1, 2, 3 and 7
  EXPECT_EQ(cells[1].colour, 4);
  // A cell without a lit dot is the blank braille character, black.
  std::vector<MosaicCell> blank = BrailleMosaic(std::vector<uint8_t>(8, 0), 1, 1);
  EXPECT_EQ(blank[0].glyph, U'\u2800');
  EXPECT_EQ(blank[0].colour, 0);
  // Too few dots for the cells asked: blank cells, no read past the end.
  EXPECT_EQ(BrailleMosaic(std::vector<uint8_t>(3, 15), 2, 2).size(), 4u);
}

// Counts the braille characters (U+2800..U+28FF, UTF-8 E2 A0..A3 xx) that
// have at least one dot.
int LitBrailleCells(const std::string& bytes) {
  int lit = 0;
  for (size_t i = 0; i + 2 < bytes.size(); ++i) {
    auto b = [&](size_t k) { return static_cast<uint8_t>(bytes[i + k]); };
    if (b(0) == 0xE2 && b(1) >= 0xA0 && b(1) <= 0xA3) {
      if (!(b(1) == 0xA0 && b(2) == 0x80)) ++lit;
      i += 2;
    }
  }
  return lit;
}

TEST(PicturePainterTest, MosaicShowsTheLinesAndPlacesEachRow) {
  std::vector<uint8_t> pixels = BlackScreen();
  for (int x = 0; x < kW; ++x) pixels[240 * kW + x] = 15;
  PicturePainter painter;
  PictureTarget target;  // symbols, 256 colours
  PictureLayout layout{6, 0, 67, 25};
  std::string out = painter.Render(pixels, kW, kH, layout, target, true);
  // Every row of the picture is placed at its cell: ESC [ row ; 7 H.
  for (int row = 1; row <= 25; ++row)
    EXPECT_NE(out.find("\x1b[" + std::to_string(row) + ";7H"), std::string::npos) << row;
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);  // cleared first
  // The line crosses the whole picture: one lit cell per column, two dots
  // each, white on black (never an inverted cell).
  EXPECT_EQ(LitBrailleCells(out), 67);
  EXPECT_EQ(out.find("\x1b[7m"), std::string::npos);
  // A black screen draws no dot at all, and is not cleared again.
  std::string black = painter.Render(BlackScreen(), kW, kH, layout, target, false);
  EXPECT_EQ(LitBrailleCells(black), 0);
  EXPECT_EQ(black.find("\x1b[2J"), std::string::npos);
}

TEST(PicturePainterTest, SixelAndKittyImages) {
  std::vector<uint8_t> pixels = BlackScreen();
  for (int y = 0; y < kH; ++y) pixels[y * kW + 100] = 15;
  PicturePainter painter;
  PictureLayout layout{0, 0, 80, 24};
  PictureTarget sixel{PictureMode::kSixel, 256, 8, 16};
  std::string out = painter.Render(pixels, kW, kH, layout, sixel, false);
  size_t begin = out.find("\x1bP");
  ASSERT_NE(begin, std::string::npos);
  EXPECT_NE(out.find("q", begin), std::string::npos);  // DCS ... q: sixel data
  EXPECT_NE(out.find("\x1b\\", begin), std::string::npos);
  EXPECT_LT(out.find("\x1b[1;1H"), begin);  // placed before
  PictureTarget kitty{PictureMode::kKitty, 256, 8, 16};
  out = painter.Render(pixels, kW, kH, layout, kitty, false);
  EXPECT_EQ(out.find(PicturePainter::Remove(PictureMode::kKitty)), out.find("\x1b_G"));
  EXPECT_NE(out.find("\x1b_Ga=T"), std::string::npos);
}

struct ModeCase {
  const char* what;
  TerminalNames names;
  bool answered_sixel;
  PictureMode mode;
};

const ModeCase kModeCases[] = {
    {"plain xterm",
     {"xterm-256color", nullptr, nullptr, nullptr, nullptr},
     false,
     PictureMode::kSymbols},
    {"xterm that answers sixel",
     {"xterm-256color", nullptr, nullptr, nullptr, nullptr},
     true,
     PictureMode::kSixel},
    {"kitty", {"xterm-kitty", nullptr, "1", nullptr, nullptr}, false, PictureMode::kKitty},
    {"WezTerm",
     {"xterm-256color", "WezTerm", nullptr, nullptr, nullptr},
     false,
     PictureMode::kKitty},
    {"foot", {"foot", nullptr, nullptr, nullptr, nullptr}, false, PictureMode::kSixel},
    {"tmux inside kitty",
     {"tmux-256color", nullptr, "1", "/tmp/tmux-0/default,1,0", nullptr},
     false,
     PictureMode::kSymbols},
    {"forced symbols", {"foot", nullptr, nullptr, nullptr, "symbols"}, true, PictureMode::kSymbols},
    {"forced mosaic", {"foot", nullptr, nullptr, nullptr, "mosaic"}, true, PictureMode::kSymbols},
    {"forced sixel", {"linux", nullptr, nullptr, nullptr, "sixel"}, false, PictureMode::kSixel},
};

TEST(PicturePainterTest, ModeFromTheTerminal) {
  for (const ModeCase& c : kModeCases)
    EXPECT_EQ(ChoosePictureMode(c.names, c.answered_sixel), c.mode) << c.what;
}

}  // namespace
}  // namespace korvelan::term
