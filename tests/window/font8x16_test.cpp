// The shape of the window's 8 x 16 font: every character drawn, letters
// clear of the gap column, box characters joining their neighbours on the
// sides their lines leave by.

#include <gtest/gtest.h>

#include <set>

#include "frontend/window/Font8x16.h"

namespace korvelan::window {
namespace {

bool Lit(uint8_t code, int x, int y) {
  return (Font8x16Glyph(code)[static_cast<size_t>(y)] & (0x80 >> x)) != 0;
}

bool Blank(uint8_t code) {
  for (uint8_t row : Font8x16Glyph(code))
    if (row != 0) return false;
  return true;
}

TEST(Font8x16Test, EveryCharacterIsDrawnAndDistinct) {
  std::set<Glyph16> seen;
  for (int code = 0; code < 256; ++code) {
    const uint8_t c = static_cast<uint8_t>(code);
    const bool blank_code = c == 0x00 || c == 0x20 || c == 0xFF;
    EXPECT_EQ(Blank(c), blank_code) << std::hex << code;
    if (!blank_code) {
      EXPECT_TRUE(seen.insert(Font8x16Glyph(c)).second) << std::hex << code;
    }
  }
}

TEST(Font8x16Test, HalvesAreTheTable) {
  EXPECT_EQ(&Font8x16Glyph(0x41), &kFont8x16Low[0x41]);
  EXPECT_EQ(&Font8x16Glyph(0x82), &kFont8x16High[0x02]);
}

// Letters and digits leave column 7 dark, so neighbours never touch; lower
// case letters without ascenders start on the x-height row 6, capitals on
// row 3, and only descenders go below row 12.
TEST(Font8x16Test, LettersKeepTheirLines) {
  auto lit_rows = [](uint8_t c, int& top, int& bottom) {
    top = 16;
    bottom = -1;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        if (Lit(c, x, y)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
  };
  const std::string letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (char ch : letters) {
    const uint8_t c = static_cast<uint8_t>(ch);
    for (int y = 0; y < 16; ++y) EXPECT_FALSE(Lit(c, 7, y)) << ch;
    int top = 0, bottom = 0;
    lit_rows(c, top, bottom);
    const bool capital = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    const bool ascender = std::string("bdfhklt").find(ch) != std::string::npos;
    const bool dotted = ch == 'i' || ch == 'j';
    const bool descender = std::string("gjpqy").find(ch) != std::string::npos;
    if (capital) {
      EXPECT_EQ(top, 3) << ch;
    } else if (!ascender && !dotted) {
      EXPECT_EQ(top, 6) << ch;
    }
    EXPECT_EQ(bottom, descender ? 15 : 12) << ch;
  }
}

// The arms of each box character: up, down, left, right, each 0 (none),
// 1 (single) or 2 (double).
struct BoxCase {
  uint8_t code;
  int up, down, left, right;
};

const BoxCase kBoxes[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0},
    {0xB7, 0, 2, 1, 0}, {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0},
    {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0}, {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0},
    {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1},
    {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
    {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2},
    {0xCB, 0, 2, 2, 2}, {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2},
    {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1}, {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1},
    {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2}, {0xD6, 0, 2, 0, 1},
    {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};

// How many separate lines cross one edge of the cell.
int LinesOnEdge(uint8_t code, bool horizontal_edge, int fixed) {
  int lines = 0;
  bool in_line = false;
  const int length = horizontal_edge ? 8 : 16;
  for (int i = 0; i < length; ++i) {
    const bool lit = horizontal_edge ? Lit(code, i, fixed) : Lit(code, fixed, i);
    if (lit && !in_line) ++lines;
    in_line = lit;
  }
  return lines;
}

TEST(Font8x16Test, BoxCharactersLeaveByTheirArms) {
  for (const BoxCase& b : kBoxes) {
    EXPECT_EQ(LinesOnEdge(b.code, true, 0), b.up) << std::hex << int(b.code) << " top";
    EXPECT_EQ(LinesOnEdge(b.code, true, 15), b.down) << std::hex << int(b.code) << " bottom";
    EXPECT_EQ(LinesOnEdge(b.code, false, 0), b.left) << std::hex << int(b.code) << " left";
    EXPECT_EQ(LinesOnEdge(b.code, false, 7), b.right) << std::hex << int(b.code) << " right";
  }
}

// Lines of the same kind stand at the same place in every box character,
// so a frame drawn of several of them is one line.
TEST(Font8x16Test, BoxLinesMeetTheirNeighbours) {
  for (const BoxCase& b : kBoxes) {
    for (const BoxCase& o : kBoxes) {
      if (b.right != 0 && b.right == o.left) {
        for (int y = 0; y < 16; ++y) {
          EXPECT_EQ(Lit(b.code, 7, y), Lit(o.code, 0, y))
              << std::hex << int(b.code) << " then " << int(o.code) << " row " << y;
        }
      }
      if (b.down != 0 && b.down == o.up) {
        for (int x = 0; x < 8; ++x) {
          EXPECT_EQ(Lit(b.code, x, 15), Lit(o.code, x, 0))
              << std::hex << int(b.code) << " above " << int(o.code) << " column " << x;
        }
      }
    }
  }
}

TEST(Font8x16Test, BlocksAndShades) {
  auto count = [](uint8_t c) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) n += Lit(c, x, y);
    return n;
  };
  EXPECT_EQ(count(0xDB), 128);  // full block
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(Lit(0xDC, x, y), y >= 8);  // lower half
      EXPECT_EQ(Lit(0xDF, x, y), y < 8);   // upper half
      EXPECT_EQ(Lit(0xDD, x, y), x < 4);   // left half
      EXPECT_EQ(Lit(0xDE, x, y), x >= 4);  // right half
    }
  // Light, medium and dark shades darken in that order.
  EXPECT_LT(count(0xB0), count(0xB1));
  EXPECT_LT(count(0xB1), count(0xB2));
  EXPECT_EQ(count(0xB1), 64);
}

}  // namespace
}  // namespace korvelan::window
