// The text painter's output: what reaches the terminal, how little a change
// costs, and that an unchanged screen sends nothing.

#include "frontend/terminal/TextPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Cp437.h"

namespace korvelan::term {
namespace {

// Sets a UTF-8 character type for the test's life, as the front-end does
// (character widths are looked up in it).
class Utf8Locale {
 public:
  Utf8Locale() {
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    saved_ = locale ? locale : "C";
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  ~Utf8Locale() { std::setlocale(LC_CTYPE, saved_.c_str()); }

 private:
  std::string saved_;
};

void PutText(TextScreen& screen, int row, int column, std::string_view cp437, uint8_t attr) {
  for (size_t i = 0; i < cp437.size(); ++i)
    screen.Put(row, column + static_cast<int>(i), static_cast<uint8_t>(cp437[i]), attr);
}

bool Has(const std::string& haystack, std::string_view needle) {
  return haystack.find(needle) != std::string::npos;
}

class TextPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int column = 0; column < 80; ++column) screen_.Put(0, column, ' ', 0x70);
    PutText(screen_, 0, 4, "FICHIERS", 0x70);
    PutText(screen_, 12, 2, "Flèches é ╔═╗"_cp, 0x1E);
  }
  // The bytes sent since the last call.
  std::string Take() { return std::exchange(raw_, std::string()); }
  Utf8Locale locale_;
  TextScreen screen_;
  MouseOverlay no_mouse_;
  std::string raw_;
  TextPainter::RawWriter raw_writer_ = [this](std::string_view bytes) { raw_.append(bytes); };
};

TEST_F(TextPainterTest, FirstPaintSendsTheCellsInTheirColours) {
  TextPainter painter(256, "\x1b[%d q", raw_writer_);
  EXPECT_EQ(painter.Colours(), 256);
  EXPECT_TRUE(painter.Paint(screen_, no_mouse_));
  std::string out = Take();
  EXPECT_TRUE(Has(out, "FICHIERS"));
  EXPECT_TRUE(Has(out,
                  "Fl\xc3\xa8"
                  "ches \xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"));
  EXPECT_TRUE(Has(out, "38;5;227")) << "yellow of the VGA palette";
  EXPECT_TRUE(Has(out, "48;5;19")) << "blue background";
  EXPECT_TRUE(Has(out, "48;5;248")) << "grey menu bar";
  EXPECT_TRUE(Has(out, "\x1b[2J")) << "what was there before is cleared";
  EXPECT_TRUE(Has(out, "\x1b[3 q")) << "underline cursor shape";
}

TEST_F(TextPainterTest, UnchangedScreenSendsNothing) {
  TextPainter painter(256, "\x1b[%d q", raw_writer_);
  painter.Paint(screen_, no_mouse_);
  Take();
  EXPECT_FALSE(painter.Paint(screen_, no_mouse_));
  EXPECT_EQ(Take(), "");
  // Rewriting a cell with what it holds changes the generation, not the look.
  screen_.Put(0, 4, 'F', 0x70);
  EXPECT_FALSE(painter.Paint(screen_, no_mouse_));
  EXPECT_EQ(Take(), "");
}

TEST_F(TextPainterTest, OneChangedCellSendsAtMostThirtyBytes) {
  struct Case {
    const char* what;
    bool cursor_shown;
    MouseOverlay mouse;
    size_t most;  // bytes
  };
  const Case cases[] = {
      // Positioning, both colours and the character: ESC[13;41H ESC[38;5;231;48;5;124m é.
      {"hidden cursor", false, no_mouse_, 30},
      {"a mouse pointer that stays", false, MouseOverlay{true, 4, 4, 0x77FF, 0x7700}, 30},
      // and the way back to the cursor
      {"cursor shown", true, no_mouse_, 38},
  };
  for (const Case& c : cases) {
    screen_.SetCursorShape(c.cursor_shown ? 6 : 0x20, 7);
    screen_.Put(12, 40, ' ', 0x1E);
    TextPainter painter(256, "\x1b[%d q", raw_writer_);
    painter.Paint(screen_, c.mouse);
    Take();
    screen_.Put(12, 40, 0x82, 0x4F);  // é, white on red
    EXPECT_TRUE(painter.Paint(screen_, c.mouse)) << c.what;
    std::string out = Take();
    EXPECT_TRUE(Has(out, "\xc3\xa9")) << c.what;
    EXPECT_LE(out.size(), c.most) << c.what << ": " << testing::PrintToString(out);
    EXPECT_FALSE(Has(out, "\xe2\x96\xb2")) << c.what << ": the pointer was drawn again";
    // The next change in the same colours needs neither: ESC[14G and the character.
    screen_.Put(12, 13, 'x', 0x4F);
    painter.Paint(screen_, c.mouse);
    out = Take();
    EXPECT_LE(out.size(), c.most - 24) << c.what << ": " << testing::PrintToString(out);
  }
}

TEST_F(TextPainterTest, MouseCursorIsAnOverlay) {
  TextPainter painter(256, "\x1b[%d q", raw_writer_);
  painter.Paint(screen_, no_mouse_);
  Take();
  auto before = screen_.Memory();
  MouseOverlay mouse{true, 4, 4, 0x0000, 0x0F1E};
  EXPECT_TRUE(painter.Paint(screen_, mouse));
  std::string out = Take();
  EXPECT_TRUE(Has(out, "\xe2\x96\xb2")) << "the ▲ of the mouse cursor";
  EXPECT_EQ(screen_.Memory(), before) << "video memory was touched";
  // Moving it puts the cell back and draws it elsewhere.
  mouse.column = 30;
  EXPECT_TRUE(painter.Paint(screen_, mouse));
  out = Take();
  EXPECT_TRUE(Has(out, "\xe2\x96\xb2"));
  EXPECT_LE(out.size(), 75u) << "more than two cells: " << testing::PrintToString(out);
}

TEST_F(TextPainterTest, CursorShapeAndInvalidate) {
  TextPainter painter(256, "\x1b[%d q", raw_writer_);
  painter.Paint(screen_, no_mouse_);
  Take();
  screen_.SetCursorShape(0, 7);
  EXPECT_TRUE(painter.Paint(screen_, no_mouse_));
  EXPECT_EQ(Take(), "\x1b[1 q") << "only the shape changed";
  // After the graphics screen: everything is sent again.
  painter.Invalidate();
  EXPECT_TRUE(painter.Paint(screen_, no_mouse_));
  std::string out = Take();
  EXPECT_TRUE(Has(out, "FICHIERS"));
  EXPECT_TRUE(Has(out, "\xc3\xa9"));
}

// In a larger terminal the screen stands in the middle: every move is offset
// by the origin, and a new origin paints everything again there.
TEST_F(TextPainterTest, AnOriginOffsetsEveryCellAndRepaints) {
  TextPainter painter(256, "\x1b[%d q", raw_writer_);
  painter.SetOrigin(12, 40);  // 160 x 50
  painter.Paint(screen_, no_mouse_);
  std::string out = Take();
  EXPECT_TRUE(Has(out, "\x1b[13;41H")) << "the top-left cell";
  EXPECT_TRUE(Has(out, "\x1b[25;41H")) << "the start of row 12";
  EXPECT_FALSE(Has(out, "\x1b[1;1H"));
  // One changed cell, moved to by its offset place.
  screen_.Put(24, 79, 'Z', 0x07);
  painter.Paint(screen_, no_mouse_);
  out = Take();
  EXPECT_TRUE(Has(out, "\x1b[37;120H")) << testing::PrintToString(out);
  // The same origin again changes nothing; another sends it all.
  painter.SetOrigin(12, 40);
  EXPECT_FALSE(painter.Paint(screen_, no_mouse_));
  painter.SetOrigin(0, 0);
  EXPECT_TRUE(painter.Paint(screen_, no_mouse_));
  out = Take();
  EXPECT_TRUE(Has(out, "\x1b[2J"));
  EXPECT_TRUE(Has(out, "FICHIERS"));
}

// A terminal with 8 colours shows bright colours as bold.
TEST(TextPainterEightColoursTest, BrightIsBold) {
  Utf8Locale locale;
  std::string out;
  TextPainter painter(8, "", [&](std::string_view bytes) { out.append(bytes); });
  EXPECT_EQ(painter.Colours(), 8);
  TextScreen screen;
  PutText(screen, 3, 3, "JAUNE", 0x1E);
  painter.Paint(screen, MouseOverlay{});
  EXPECT_TRUE(Has(out, "JAUNE"));
  // The parameters of the colour change just before the word.
  const size_t word = out.find("JAUNE");
  const size_t sgr = out.rfind("\x1b[", word);
  ASSERT_NE(sgr, std::string::npos);
  std::set<std::string> codes;
  std::string params = out.substr(sgr + 2, word - sgr - 3);
  for (size_t at = 0; at <= params.size();) {
    size_t end = std::min(params.find(';', at), params.size());
    codes.insert(params.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_TRUE(codes.count("1")) << "no bold: " << params;
  EXPECT_TRUE(codes.count("33")) << "no yellow: " << params;
  EXPECT_TRUE(codes.count("44")) << "no blue background: " << params;
}

TEST(TextPainterNoColourTest, LightBackgroundsAreReversed) {
  Utf8Locale locale;
  std::string out;
  TextPainter painter(0, "", [&](std::string_view bytes) { out.append(bytes); });
  TextScreen screen;
  PutText(screen, 0, 0, "MENU", 0x70);
  painter.Paint(screen, MouseOverlay{});
  EXPECT_TRUE(Has(out, "\x1b[0;7mMENU"));
  EXPECT_FALSE(Has(out, "38;5")) << "no colour on a terminal without";
}

}  // namespace
}  // namespace korvelan::term
