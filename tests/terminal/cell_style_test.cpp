// How PC attributes, the mouse text cursor and the cursor shape look on a
// terminal.

#include "frontend/terminal/CellStyle.h"

#include <gtest/gtest.h>

namespace korvelan::term {
namespace {

struct AttributeCase {
  const char* what;
  uint8_t attr;
  int colours;
  int foreground, background;
  bool bold, blink, reverse, underline;
};

const AttributeCase kAttributeCases[] = {
    // 256 colours: the VGA palette itself (brown is not the theme's yellow).
    {"grey on black", 0x07, 256, 248, 16, false, false, false, false},
    {"black on grey (menu bar)", 0x70, 256, 16, 248, false, false, false, false},
    {"yellow on blue", 0x1E, 256, 227, 19, false, false, false, false},
    {"brown on black", 0x06, 256, 130, 16, false, false, false, false},
    {"blinking black on grey", 0xF0, 256, 16, 248, false, true, false, false},
    {"white on red", 0x4F, 256, 231, 124, false, false, false, false},
    // 16 colours: ANSI numbers, bright as 8-15.
    {"16: yellow on blue", 0x1E, 16, 11, 4, false, false, false, false},
    {"16: red on cyan", 0x34, 16, 1, 6, false, false, false, false},
    {"16: dark grey", 0x08, 16, 8, 0, false, false, false, false},
    // 8 colours: bright is bold.
    {"8: yellow on blue", 0x1E, 8, 3, 4, true, false, false, false},
    {"8: grey on black", 0x07, 8, 7, 0, false, false, false, false},
    {"8: blinking white on green", 0xAF, 8, 7, 2, true, true, false, false},
    // No colour: what a monochrome screen showed.
    {"mono: normal", 0x07, 0, 7, 0, false, false, false, false},
    {"mono: reverse", 0x70, 0, 7, 0, false, false, true, false},
    {"mono: bright", 0x0F, 0, 7, 0, true, false, false, false},
    {"mono: underline", 0x01, 0, 7, 0, false, false, false, true},
    {"mono: bright reverse blink", 0xF8, 0, 7, 0, true, true, true, false},
};

TEST(CellStyleTest, AttributeLooks) {
  for (const AttributeCase& c : kAttributeCases) {
    CellLook look = LookOfAttribute(c.attr, c.colours);
    EXPECT_EQ(look.foreground, c.foreground) << c.what;
    EXPECT_EQ(look.background, c.background) << c.what;
    EXPECT_EQ(look.bold, c.bold) << c.what;
    EXPECT_EQ(look.blink, c.blink) << c.what;
    EXPECT_EQ(look.reverse, c.reverse) << c.what;
    EXPECT_EQ(look.underline, c.underline) << c.what;
  }
}

// The 16 PC colours stay 16 different terminal colours where it has them.
TEST(CellStyleTest, PcColoursStayDistinct) {
  for (int colours : {16, 256}) {
    for (int a = 0; a < 16; ++a)
      for (int b = a + 1; b < 16; ++b)
        EXPECT_NE(TerminalColour(a, colours), TerminalColour(b, colours))
            << a << " and " << b << " with " << colours << " colours";
  }
}

TEST(CellStyleTest, MouseCursorCell) {
  // The program's masks: the cell shows a white ▲ on black whatever it held.
  EXPECT_EQ(MouseCursorCell(0x7041, 0x0000, 0x0F1E), 0x0F1E);
  EXPECT_EQ(MouseCursorCell(0x1E20, 0x0000, 0x0F1E), 0x0F1E);
  // The driver's default masks keep the character and invert the colours.
  EXPECT_EQ(MouseCursorCell(0x1741, 0x77FF, 0x7700), 0x6041);
  EXPECT_EQ(MouseCursorCell(0x0741, 0x77FF, 0x7700), 0x7041);
}

struct CursorCase {
  const char* what;
  int row, column, start, end;
  CursorLook look;
};

const CursorCase kCursorCases[] = {
    {"underline 6-7", 0, 0, 6, 7, CursorLook::kUnderline},
    {"block 0-7", 10, 40, 0, 7, CursorLook::kBlock},
    {"insert block 0-15", 24, 79, 0, 15, CursorLook::kBlock},
    {"overwrite line 15", 5, 5, 15, 15, CursorLook::kUnderline},
    {"lower half 4-7", 0, 0, 4, 7, CursorLook::kBlock},
    {"hidden by bit 5", 0, 0, 0x20, 7, CursorLook::kHidden},
    {"start after end", 0, 0, 7, 6, CursorLook::kHidden},
    {"below the screen", 25, 0, 6, 7, CursorLook::kHidden},
    {"right of the screen", 0, 80, 6, 7, CursorLook::kHidden},
    {"negative", -1, 0, 6, 7, CursorLook::kHidden},
};

TEST(CellStyleTest, CursorLooks) {
  for (const CursorCase& c : kCursorCases)
    EXPECT_EQ(CursorLookOf(c.row, c.column, c.start, c.end), c.look) << c.what;
  EXPECT_EQ(CursorStyleParameter(CursorLook::kBlock), 1);
  EXPECT_EQ(CursorStyleParameter(CursorLook::kUnderline), 3);
}

}  // namespace
}  // namespace korvelan::term
