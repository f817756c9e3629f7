// The graphics screen: lines, text, images, registration and mode changes,
// checked on the framebuffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "platform/Cp437.h"
#include "platform/Graph.h"
#include "platform/GraphDump.h"

namespace korvelan {
namespace {

using Point = std::pair<int, int>;  // x, y
using PointSet = std::set<Point>;

// Returns the coordinates of the non-zero pixels of the whole screen. Colour is ignored, so tests
// that care about it read Pixel instead. The set is ordered by x, then y, which the path test
// below depends on.
PointSet LitPixels(const Graph& g) {
  PointSet lit;
  for (int y = 0; y < Graph::kHeight; ++y)
    for (int x = 0; x < Graph::kWidth; ++x)
      if (g.Pixel(x, y) != 0) lit.insert({x, y});
  return lit;
}

// Tests build the set of pixels they expect and compare it with the whole screen, so a stray pixel
// fails as surely as a missing one. The helpers are static because many tests open further Graph
// objects to get a dark screen beside g.
class GraphTest : public ::testing::Test {
 protected:
  GraphTest() { Open(g); }
  static void Open(Graph& graph) {
    int driver = bgi::Detect, mode = 0;
    graph.InitGraph(driver, mode, "");
  }
  // The pixels of one line on a fresh screen.
  static PointSet LineAlone(int x1, int y1, int x2, int y2) {
    // A private screen keeps the line apart from whatever the test has drawn on g.
    Graph graph;
    Open(graph);
    graph.Line(x1, y1, x2, y2);
    return LitPixels(graph);
  }
  // The pixels of `c` drawn with its top left corner at x, y, size 1.
  static PointSet GlyphAt(uint8_t c, int x, int y) {
    // Expected glyphs are read from kFont8x8 itself, so the text tests check placement, scaling
    // and clipping rather than letter shapes. Bit 7 is the leftmost column: a row byte of 0x18
    // lights columns 3 and 4.
    PointSet lit;
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if (kFont8x8[c][row] & (0x80 >> column)) lit.insert({x + column, y + row});
    return lit;
  }
  Graph g;
};

TEST_F(GraphTest, DetectionGivesVgaHiAndAClearedScreenWithDefaultSettings) {
  // Each setting is moved off its default and a line is drawn, so the checks after the second
  // InitGraph prove a reset. MoveTo comes after SetViewPort because setting a viewport returns the
  // position to 0, 0.
  g.SetViewPort(10, 10, 100, 100, false);
  g.SetTextJustify(bgi::CenterText, bgi::BottomText);
  g.SetTextStyle(bgi::DefaultFont, bgi::HorizDir, 3);
  g.MoveTo(5, 6);
  g.Line(0, 0, 50, 50);
  int driver = bgi::Detect, mode = 0;
  g.InitGraph(driver, mode, "");
  // Detection replaces both arguments: the Detect request becomes VGA, and the mode passed as 0
  // comes back as VGAHi.
  EXPECT_EQ(driver, bgi::VGA);
  EXPECT_EQ(mode, bgi::VGAHi);
  EXPECT_TRUE(g.Active());
  EXPECT_EQ(g.GraphResult(), bgi::grOk);
  EXPECT_TRUE(LitPixels(g).empty());
  EXPECT_EQ(g.GetMaxX(), 639);
  EXPECT_EQ(g.GetMaxY(), 479);
  EXPECT_EQ(g.GetX(), 0);
  EXPECT_EQ(g.GetY(), 0);
  Graph::ViewPortSettings view = g.GetViewSettings();
  EXPECT_EQ(std::vector<int>({view.x1, view.y1, view.x2, view.y2}),
            std::vector<int>({0, 0, 639, 479}));
  EXPECT_TRUE(view.clip);
  Graph::TextSettings text = g.GetTextSettings();
  EXPECT_EQ(text.char_size, 1);
  EXPECT_EQ(text.horizontal, bgi::LeftText);
  EXPECT_EQ(text.vertical, bgi::TopText);
  EXPECT_EQ(g.TextHeight("I"), 8);
}

TEST(GraphInit, FailuresLeaveGraphicsModeOffAndReportTheirCode) {
  struct Case {
    const char* what;
    bool adapter;
    int driver, mode, expected;
  };
  // Mode 0 is refused when VGA is named, although with Detect the same 0 is simply overwritten.
  // CGA is a known driver without its hardware, while 42 is no driver at all, so the two give
  // different codes.
  const Case cases[] = {
      {"no adapter", false, bgi::Detect, 0, bgi::grNotDetected},
      {"VGA in another mode", true, bgi::VGA, 0, bgi::grInvalidMode},
      {"a driver for absent hardware", true, bgi::CGA, 0, bgi::grNotDetected},
      {"no such driver", true, 42, 0, bgi::grInvalidDriver},
  };
  for (const Case& c : cases) {
    Graph g;
    // The adapter has to be set before InitGraph, which is where its absence is noticed.
    g.SetAdapterPresent(c.adapter);
    int driver = c.driver, mode = c.mode;
    g.InitGraph(driver, mode, "");
    EXPECT_FALSE(g.Active()) << c.what;
    // The code is reported twice, in the driver variable and through GraphResult. Reading
    // GraphResult resets it, so the second read gives grOk.
    EXPECT_EQ(driver, c.expected) << c.what;
    EXPECT_EQ(g.GraphResult(), c.expected) << c.what;
    EXPECT_EQ(g.GraphResult(), bgi::grOk) << c.what;
    g.Line(0, 0, 10, 10);
    EXPECT_TRUE(LitPixels(g).empty()) << c.what;
  }
  // Naming the driver together with its proper mode works without detection.
  Graph explicit_vga;
  int driver = bgi::VGA, mode = bgi::VGAHi;
  explicit_vga.InitGraph(driver, mode, "");
  EXPECT_TRUE(explicit_vga.Active());
}

TEST_F(GraphTest, LinesLightTheirExactPathWithBothEnds) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    PointSet expected;
  };
  // The slanted cases fix the rounding. In "shallow", y rises by 1 over 4 columns, so at x 2 it is
  // exactly one half and goes up to 1, giving 2, 1. "steep" is the same with the axes exchanged.
  const Case cases[] = {
      {"horizontal", 2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {"horizontal backwards", 6, 3, 2, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {"vertical", 7, 1, 7, 4, {{7, 1}, {7, 2}, {7, 3}, {7, 4}}},
      {"one point", 9, 9, 9, 9, {{9, 9}}},
      {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"anti-diagonal", 3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {"shallow", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {"steep", 0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {"screen corners", 639, 479, 639, 479, {{639, 479}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineAlone(c.x1, c.y1, c.x2, c.y2), c.expected) << c.what;
  }
  // The table used screens of its own; this line goes on g to check the default colour and the
  // current position.
  g.Line(1, 1, 3, 1);
  EXPECT_EQ(g.Pixel(2, 1), Graph::kWhite);
  EXPECT_EQ(g.GetX(), 0) << "a line leaves the current position alone";
}

// Whatever the slope: both ends lit, one pixel per step of the longer axis,
// each next to the previous one, and the same path in both directions.
TEST_F(GraphTest, EveryLineIsAConnectedPathOfOnePixelPerStep) {
  // The ends mix shallow and steep slopes, rising and falling lines, a corner-to-corner line and
  // very short ones, since rounding errors depend on the slope.
  const int ends[][4] = {{10, 10, 200, 37}, {10, 10, 37, 200},   {300, 5, 20, 90}, {5, 300, 6, 20},
                         {0, 479, 639, 0},  {100, 100, 99, 101}, {50, 60, 70, 61}, {1, 2, 400, 3}};
  for (const auto& e : ends) {
    PointSet forward = LineAlone(e[0], e[1], e[2], e[3]);
    // Halfway points must round the same way whichever end comes first, otherwise drawing a line
    // backwards would light different pixels.
    EXPECT_EQ(forward, LineAlone(e[2], e[3], e[0], e[1])) << e[0] << "," << e[1];
    // From 10, 10 to 200, 37 the longer axis has 190 steps, so 191 pixels are expected, both ends
    // included.
    const int steps = std::max(std::abs(e[2] - e[0]), std::abs(e[3] - e[1]));
    EXPECT_EQ(static_cast<int>(forward.size()), steps + 1);
    EXPECT_TRUE(forward.count({e[0], e[1]}));
    EXPECT_TRUE(forward.count({e[2], e[3]}));
    // Sorted along the longer axis, neighbours differ by at most 1 on each axis.
    std::vector<Point> path(forward.begin(), forward.end());
    // The set is already sorted by x, which suits shallow lines. Steep ones have several pixels in
    // one column, so they are sorted by y, where each row holds one pixel.
    if (std::abs(e[3] - e[1]) > std::abs(e[2] - e[0]))
      std::sort(path.begin(), path.end(), [](Point a, Point b) { return a.second < b.second; });
    for (size_t i = 1; i < path.size(); ++i) {
      EXPECT_LE(std::abs(path[i].first - path[i - 1].first), 1);
      EXPECT_LE(std::abs(path[i].second - path[i - 1].second), 1);
    }
  }
}

TEST_F(GraphTest, TheViewportMovesAndClipsLinesWithoutBendingThem) {
  g.SetViewPort(100, 100, 199, 149, true);
  // In screen coordinates this runs from 50 to 400 on row 110, past both sides of the viewport.
  g.Line(-50, 10, 300, 10);
  PointSet expected;
  for (int x = 100; x <= 199; ++x) expected.insert({x, 110});
  EXPECT_EQ(LitPixels(g), expected);

  // A clipped slanted line lights exactly the part of the whole line inside.
  Graph clipped;
  Open(clipped);
  clipped.SetViewPort(100, 100, 199, 149, true);
  clipped.Line(-80, -30, 250, 120);
  PointSet inside;
  for (const Point& p : LineAlone(20, 70, 350, 220))
    if (p.first >= 100 && p.first <= 199 && p.second >= 100 && p.second <= 149) inside.insert(p);
  // Guards the comparison below, which two empty sets would also pass.
  EXPECT_FALSE(inside.empty());
  EXPECT_EQ(LitPixels(clipped), inside);

  // Without clipping only the screen edge cuts.
  Graph unclipped;
  Open(unclipped);
  unclipped.SetViewPort(100, 100, 199, 149, false);
  // The line covers screen columns -50 to 800, so the full row of 640 pixels is lit although the
  // viewport is only 100 wide.
  unclipped.Line(-150, 10, 700, 10);
  PointSet row;
  for (int x = 0; x <= 639; ++x) row.insert({x, 110});
  EXPECT_EQ(LitPixels(unclipped), row);
}

TEST_F(GraphTest, FarAwayEndsAreClippedSafely) {
  // The distance between these ends is 4294967295, which does not fit in an int, so the clipping
  // has to calculate in a wider type.
  g.Line(INT_MIN, 5, INT_MAX, 5);
  g.Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  g.Line(3, INT_MAX, 3, INT_MIN);
  PointSet lit = LitPixels(g);
  // Membership is tested instead of equality because the diagonal lights further pixels of its
  // own.
  for (int x = 0; x < 640; ++x) EXPECT_TRUE(lit.count({x, 5})) << x;
  for (int y = 0; y < 480; ++y) EXPECT_TRUE(lit.count({3, y})) << y;
}

TEST_F(GraphTest, RectangleIsItsFourSides) {
  g.Rectangle(10, 20, 15, 23);
  PointSet expected;
  // The corners belong to two sides each and are inserted twice; the set keeps one.
  for (int x = 10; x <= 15; ++x) expected.insert({x, 20}), expected.insert({x, 23});
  for (int y = 20; y <= 23; ++y) expected.insert({10, y}), expected.insert({15, y});
  EXPECT_EQ(LitPixels(g), expected);
}

TEST_F(GraphTest, NothingIsDrawnOutsideGraphicsModeAndTheScreenIsKept) {
  g.Line(0, 0, 9, 0);
  const uint64_t before_close = g.Generation();
  g.CloseGraph();
  EXPECT_FALSE(g.Active());
  // Leaving graphics mode counts as a change once. Leaving it again must not raise the generation,
  // as the equality further down checks.
  EXPECT_GT(g.Generation(), before_close);
  const uint64_t closed = g.Generation();
  g.RestoreCrtMode();  // already left: harmless
  g.CloseGraph();
  EXPECT_EQ(g.Generation(), closed);
  g.Line(0, 5, 9, 5);
  g.Rectangle(20, 20, 30, 30);
  g.OutTextXY(50, 50, "A");
  // Zeroed beforehand, so the image is valid even if GetImage writes nothing. Inverting dark
  // pixels would light them, so a put that was not ignored would show in the count.
  std::vector<uint8_t> image(g.ImageSize(0, 0, 3, 3), 0);
  g.GetImage(0, 0, 3, 3, image.data());
  g.PutImage(100, 100, image.data(), bgi::NotPut);
  EXPECT_EQ(LitPixels(g).size(), 10u) << "only the first line is left";
  EXPECT_EQ(g.Generation(), closed);
}

TEST_F(GraphTest, GenerationFollowsChangesOfThePicture) {
  uint64_t start = g.Generation();
  g.Line(0, 0, 5, 0);
  uint64_t drawn = g.Generation();
  EXPECT_GT(drawn, start);
  // Generation tracks pixel values, not calls: redrawing the same line leaves it alone, and so
  // does a line that is clipped away.
  g.Line(0, 0, 5, 0);  // the same pixels again
  EXPECT_EQ(g.Generation(), drawn);
  g.SetViewPort(0, 0, 10, 10, true);
  g.Line(20, 20, 30, 30);  // clipped away
  EXPECT_EQ(g.Generation(), drawn);
  // The viewport is still 0 to 10 here. SetPixel takes screen coordinates and is not cut by it, so
  // 100, 100 is reached.
  g.SetPixel(100, 100, 7);
  EXPECT_GT(g.Generation(), drawn);
  EXPECT_EQ(g.Pixel(100, 100), 7);
  g.SetPixel(-1, 700, 15);  // off the screen: ignored
  // Reading off the screen is allowed and gives 0.
  EXPECT_EQ(g.Pixel(-1, 700), 0);
}

TEST_F(GraphTest, OutTextXYDrawsTheGlyphsOfTheFont) {
  g.OutTextXY(40, 30, "A");
  EXPECT_EQ(LitPixels(g), GlyphAt('A', 40, 30));

  Graph two;
  Open(two);
  // The suffix turns the UTF-8 literal into CP437, where é is the single byte 0x82. It therefore
  // takes one 8-pixel cell, starting at 48.
  two.OutTextXY(40, 30, "Hé"_cp);
  PointSet expected = GlyphAt('H', 40, 30);
  PointSet e_acute = GlyphAt(0x82, 48, 30);
  expected.insert(e_acute.begin(), e_acute.end());
  EXPECT_EQ(LitPixels(two), expected);
}

TEST_F(GraphTest, TextSizeScalesEveryFontPixel) {
  g.SetTextStyle(bgi::DefaultFont, bgi::HorizDir, 3);
  EXPECT_EQ(g.TextHeight("X"), 24);
  // Three characters of 8 font pixels at size 3 are 3 * 8 * 3 = 72 pixels wide.
  EXPECT_EQ(g.TextWidth("XYZ"), 72);
  g.OutTextXY(10, 20, "V");
  PointSet expected;
  // Each font pixel becomes a 3 x 3 block. Font pixel 1, 2 covers x 13 to 15 and y 26 to 28 when
  // the text starts at 10, 20.
  for (const Point& p : GlyphAt('V', 0, 0))
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx)
        expected.insert({10 + 3 * p.first + dx, 20 + 3 * p.second + dy});
  EXPECT_EQ(LitPixels(g), expected);
}

TEST_F(GraphTest, JustificationPlacesTheTextBox) {
  // "AB" is 16 x 8; the table gives where its top left corner lands when the
  // text is written at 100, 100.
  struct Case {
    int horizontal, vertical;
    int left, top;
  };
  // Centring subtracts half the size: 100 - 8 = 92 across, 100 - 4 = 96 down. Right and bottom put
  // the last pixel on the given point, so they subtract one less than the size: 100 - 15 = 85 and
  // 100 - 7 = 93.
  const Case cases[] = {
      {bgi::LeftText, bgi::TopText, 100, 100},   {bgi::CenterText, bgi::TopText, 92, 100},
      {bgi::RightText, bgi::TopText, 85, 100},   {bgi::LeftText, bgi::CenterText, 100, 96},
      {bgi::LeftText, bgi::BottomText, 100, 93}, {bgi::CenterText, bgi::CenterText, 92, 96},
      {bgi::RightText, bgi::BottomText, 85, 93},
  };
  for (const Case& c : cases) {
    Graph justified;
    Open(justified);
    justified.SetTextJustify(c.horizontal, c.vertical);
    justified.OutTextXY(100, 100, "AB");
    PointSet expected = GlyphAt('A', c.left, c.top);
    PointSet b = GlyphAt('B', c.left + 8, c.top);
    expected.insert(b.begin(), b.end());
    EXPECT_EQ(LitPixels(justified), expected) << c.horizontal << "/" << c.vertical;
  }
  // The value 3 is no horizontal justification. The call reports an error and the earlier setting
  // stays.
  g.SetTextJustify(3, bgi::TopText);
  EXPECT_EQ(g.GraphResult(), bgi::grError);
  EXPECT_EQ(g.GetTextSettings().horizontal, bgi::LeftText);
}

TEST_F(GraphTest, OutTextAdvancesTheCurrentPositionWhenLeftJustified) {
  g.SetViewPort(20, 10, 300, 200, true);
  g.MoveTo(5, 7);
  g.OutText("ab");
  // The position is kept relative to the viewport: 5 plus two characters of 8 pixels is 21. The
  // glyphs land at screen x 25 and 33, after the viewport's left edge of 20 is added.
  EXPECT_EQ(g.GetX(), 21);
  EXPECT_EQ(g.GetY(), 7);
  g.OutText("c");
  EXPECT_EQ(g.GetX(), 29);
  PointSet expected = GlyphAt('a', 25, 17);
  for (const Point& p : GlyphAt('b', 33, 17)) expected.insert(p);
  for (const Point& p : GlyphAt('c', 41, 17)) expected.insert(p);
  EXPECT_EQ(LitPixels(g), expected);

  g.SetTextJustify(bgi::CenterText, bgi::TopText);
  g.OutText("xyz");
  EXPECT_EQ(g.GetX(), 29) << "only left-justified text moves the position";
  g.SetTextJustify(bgi::LeftText, bgi::TopText);
  g.OutTextXY(0, 0, "xyz");
  EXPECT_EQ(g.GetX(), 29) << "OutTextXY never moves it";
}

TEST_F(GraphTest, TextIsClippedToTheViewportPixelByPixel) {
  g.SetViewPort(50, 50, 59, 100, true);
  // The first W starts at screen x 47 and loses three columns on the left, the second covers 55 to
  // 62 and is cut after 59, and the third, at 63, is wholly outside.
  g.OutTextXY(-3, 0, "WWW");
  PointSet lit = LitPixels(g);
  EXPECT_FALSE(lit.empty());
  for (const Point& p : lit) {
    EXPECT_GE(p.first, 50);
    EXPECT_LE(p.first, 59);
  }
  // Builds the expected part from the unclipped glyphs, so a cut letter must keep its remaining
  // columns in place.
  PointSet whole;
  for (int k = 0; k < 3; ++k)
    for (const Point& p : GlyphAt('W', 47 + 8 * k, 50))
      if (p.first >= 50 && p.first <= 59) whole.insert(p);
  EXPECT_EQ(lit, whole);
  g.SetViewPort(0, 0, 639, 479, true);
  // Adding the text width to this x would pass INT_MAX, so the box has to be worked out without
  // int overflow. Widening the viewport first leaves the picture as it was, which the last check
  // needs.
  g.OutTextXY(INT_MAX - 4, INT_MIN, "far away");  // nothing to draw, nothing to break
  EXPECT_EQ(LitPixels(g), lit);
}

TEST_F(GraphTest, TextStyleKeepsSizesInRangeAndRefusesWhatItCannotDraw) {
  struct Case {
    int font, direction, size;
    int expected_size, expected_result;
  };
  // Size 0 is raised to 1 and 25 lowered to 10, both without an error. A direction that cannot be
  // drawn reports grError but still takes the size, while an unknown font leaves the size at 1 and
  // ignores the 4.
  const Case cases[] = {
      {bgi::DefaultFont, bgi::HorizDir, 1, 1, bgi::grOk},
      {bgi::DefaultFont, bgi::HorizDir, 0, 1, bgi::grOk},
      {bgi::DefaultFont, bgi::HorizDir, 25, 10, bgi::grOk},
      {bgi::TriplexFont, bgi::HorizDir, 2, 2, bgi::grOk},
      {bgi::DefaultFont, 1, 2, 2, bgi::grError},
      {9, bgi::HorizDir, 4, 1, bgi::grInvalidFontNum},
  };
  for (const Case& c : cases) {
    // A new screen for each case, so a size left by one cannot pass for the result of the next.
    Graph graph;
    Open(graph);
    graph.SetTextStyle(c.font, c.direction, c.size);
    EXPECT_EQ(graph.GraphResult(), c.expected_result) << c.font << "/" << c.size;
    EXPECT_EQ(graph.TextHeight("x"), 8 * c.expected_size) << c.font << "/" << c.size;
    EXPECT_EQ(graph.GetTextSettings().direction, bgi::HorizDir);
  }
}

TEST(Font8x8, PrintableAsciiGlyphsAreDrawnDistinctAndSpaced) {
  std::set<std::array<uint8_t, 8>> seen;
  // The range starts after the space, which is the one printable character meant to be blank and
  // is checked at the end.
  for (int c = 0x21; c <= 0x7E; ++c) {
    const auto& glyph = kFont8x8[c];
    EXPECT_NE(glyph, (std::array<uint8_t, 8>{})) << "glyph " << c << " is blank";
    // The second member of insert's result is false when an equal glyph is already in the set.
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph " << c << " repeats another";
    if (c == '_') continue;  // the underline joins its neighbours
    for (int row = 0; row < 8; ++row) {
      // Bit 0 is the rightmost column. Text is drawn in cells with no gap between them, so this
      // empty column is what separates the letters.
      EXPECT_EQ(glyph[row] & 1, 0) << "glyph " << c << " touches the next one";
    }
  }
  EXPECT_EQ(kFont8x8[' '], (std::array<uint8_t, 8>{}));
}

TEST(Font8x8, FrenchAccentedLettersAddAnAccentToTheirLetter) {
  // The strings are paired by index. After conversion each accented letter is one byte, so é at
  // index 0 meets e, and É at index 12 meets E.
  const std::string_view accented = "éèêàçùôîâëïûÉ"_cp;
  const std::string_view base = "eeeacuoiaeiuE";
  for (size_t i = 0; i < accented.size(); ++i) {
    // Plain char may be signed, and é (0x82) would then be a negative index; the cast keeps it
    // between 0 and 255.
    const auto& glyph = kFont8x8[static_cast<uint8_t>(accented[i])];
    const auto& letter = kFont8x8[static_cast<uint8_t>(base[i])];
    EXPECT_NE(glyph, letter) << base[i];
    // The test against 'a' leaves out the capital, and i is excluded as well; those two need only
    // differ from their base letter.
    if (base[i] >= 'a' && base[i] != 'i') {
      // The lower-case body is kept below the accent (ç has its cedilla under it).
      for (int row = 2; row < 7; ++row) EXPECT_EQ(glyph[row], letter[row]) << base[i] << row;
    }
  }
}

TEST(Font8x8, BoxAndBlockCharactersReachTheEdgesTheyJoin) {
  const std::string_view horizontal = "─═┼╬"_cp;
  for (char c : horizontal) {
    const auto& glyph = kFont8x8[static_cast<uint8_t>(c)];
    bool left = false, right = false;
    // Any row may reach an edge, so the bits are gathered over all eight rows: 0x80 is the left
    // column, 0x01 the right.
    for (uint8_t row : glyph) left |= (row & 0x80) != 0, right |= (row & 0x01) != 0;
    EXPECT_TRUE(left && right) << Cp437ByteToUtf8(static_cast<uint8_t>(c));
  }
  const std::string_view vertical = "│║┼╬"_cp;
  for (char c : vertical) {
    const auto& glyph = kFont8x8[static_cast<uint8_t>(c)];
    // Vertical strokes join the cells above and below, so the first and last rows must both have
    // something lit.
    EXPECT_NE(glyph[0], 0) << Cp437ByteToUtf8(static_cast<uint8_t>(c));
    EXPECT_NE(glyph[7], 0) << Cp437ByteToUtf8(static_cast<uint8_t>(c));
  }
  for (uint8_t row : kFont8x8[0xDB]) EXPECT_EQ(row, 0xFF);
  // 0xF0 lights columns 0 to 3, the left half of the cell, in every row.
  for (int row = 0; row < 8; ++row) EXPECT_EQ(kFont8x8[0xDD][row], 0xF0);
}

TEST_F(GraphTest, ImagesHoldTheirSizeThenOneBytePerPixel) {
  // Four header bytes plus 10 x 5 pixels make 54. Both ends of a range count, and the corners may
  // come in either order.
  EXPECT_EQ(g.ImageSize(0, 0, 9, 4), 54u);
  EXPECT_EQ(g.ImageSize(9, 4, 0, 0), 54u);
  EXPECT_EQ(g.ImageSize(5, 5, 5, 5), 5u);
  EXPECT_EQ(g.ImageSize(0, 0, 639, 1), 4u + 1280u);
  g.SetPixel(2, 1, 15);
  g.SetPixel(9, 4, 6);
  // Filled with a value no pixel here has, so bytes GetImage failed to write would not be counted
  // as dark below.
  std::vector<uint8_t> image(g.ImageSize(0, 0, 9, 4), 0xAA);
  g.GetImage(0, 0, 9, 4, image.data());
  // The header is two little-endian 16-bit words, width and height each less one: 9 and 4 for a 10
  // x 5 image.
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 4),
            std::vector<uint8_t>({9, 0, 4, 0}));
  // Pixels follow row by row, so column x of row y is at 4 + y * 10 + x.
  EXPECT_EQ(image[4 + 1 * 10 + 2], 15);
  EXPECT_EQ(image[4 + 4 * 10 + 9], 6);
  // Of the 50 pixels two are lit, which leaves 48 zeros.
  EXPECT_EQ(std::count(image.begin() + 4, image.end(), 0), 48);

  EXPECT_EQ(g.ImageSize(0, 0, 70000, 0), 0u) << "wider than a word can say";
  // The size error waits in GraphResult and is cleared by this read, so the next one gives grOk.
  EXPECT_EQ(g.GraphResult(), bgi::grError);
  EXPECT_EQ(g.GraphResult(), bgi::grOk);
}

TEST_F(GraphTest, CopyPutReproducesARectangleElsewhere) {
  g.OutTextXY(10, 10, "Zq");
  g.Line(10, 19, 25, 19);
  std::vector<uint8_t> image(g.ImageSize(8, 8, 27, 20));
  g.GetImage(8, 8, 27, 20, image.data());
  // The rectangle moves from 8, 8 to 300, 200, hence the offsets 292 and 192 in the comparison.
  g.PutImage(300, 200, image.data(), bgi::CopyPut);
  for (int y = 8; y <= 20; ++y)
    for (int x = 8; x <= 27; ++x)
      EXPECT_EQ(g.Pixel(x + 292, y + 192), g.Pixel(x, y)) << x << "," << y;
  // A copy also clears what was lit under it.
  Graph blank;
  Open(blank);
  // An image is plain bytes and can be taken from one screen and put on another. This one is 20 x
  // 13, the size of the copied rectangle, so it covers both places completely.
  std::vector<uint8_t> dark(blank.ImageSize(0, 0, 19, 12));
  blank.GetImage(0, 0, 19, 12, dark.data());
  g.PutImage(300, 200, dark.data(), bgi::CopyPut);
  g.PutImage(8, 8, dark.data(), bgi::CopyPut);
  EXPECT_TRUE(LitPixels(g).empty());
}

TEST_F(GraphTest, XorTwiceRestoresAndXorOnItselfClears) {
  g.Rectangle(100, 100, 180, 140);
  g.OutTextXY(110, 110, "KORVELAN");
  const std::vector<uint8_t> original = g.Framebuffer();
  std::vector<uint8_t> image(g.ImageSize(90, 95, 200, 150));
  g.GetImage(90, 95, 200, 150, image.data());
  // The diagonal makes the screen differ from the saved image, so the XOR puts work on mixed
  // content instead of just clearing it.
  g.Line(0, 0, 639, 479);
  const std::vector<uint8_t> crossed = g.Framebuffer();
  g.PutImage(90, 95, image.data(), bgi::XORPut);
  // Without this check, a put that did nothing would pass the comparison after the second one.
  EXPECT_NE(g.Framebuffer(), crossed);
  g.PutImage(90, 95, image.data(), bgi::XORPut);
  EXPECT_EQ(g.Framebuffer(), crossed);

  // The dialog boxes clear an area by putting its own image on it with XOR.
  Graph box;
  Open(box);
  box.OutTextXY(100, 100, "ABC");
  std::vector<uint8_t> under(box.ImageSize(95, 95, 140, 115));
  box.GetImage(95, 95, 140, 115, under.data());
  box.PutImage(95, 95, under.data(), bgi::XORPut);
  EXPECT_TRUE(LitPixels(box).empty());
  box.PutImage(95, 95, under.data(), bgi::CopyPut);
  // The expected picture comes from a separate screen that only drew the text, so the copy put
  // must restore it without a trace of the XOR.
  EXPECT_EQ(LitPixels(box), LitPixels([] {
              Graph ref;
              Open(ref);
              ref.OutTextXY(100, 100, "ABC");
              return ref;
            }()));
  EXPECT_EQ(original.size(), g.Framebuffer().size());
}

TEST_F(GraphTest, NotPutInvertsAndASecondInversionRestores) {
  // The viewer's menu highlight: take a strip, put it back inverted.
  g.OutTextXY(600, 212, "FIN");
  // A copy of the whole framebuffer, taken before the first inversion and used both for the
  // per-pixel check and for the final comparison.
  const std::vector<uint8_t> before = g.Framebuffer();
  auto invert = [&] {
    std::vector<uint8_t> strip(g.ImageSize(598, 212, 637, 219));
    g.GetImage(598, 212, 637, 219, strip.data());
    g.PutImage(598, 212, strip.data(), bgi::NotPut);
  };
  invert();
  for (int y = 212; y <= 219; ++y)
    for (int x = 598; x <= 637; ++x)
      EXPECT_EQ(g.Pixel(x, y), before[y * 640 + x] ^ 15) << x << "," << y;
  // One pixel left of the strip and one row below it must stay dark.
  EXPECT_EQ(g.Pixel(597, 212), 0);
  EXPECT_EQ(g.Pixel(598, 220), 0);
  invert();
  EXPECT_EQ(g.Framebuffer(), before);
}

TEST_F(GraphTest, PutOperationsCombinePixelValues) {
  struct Case {
    int op;
    uint8_t screen, image, expected;
  };
  // NotPut ignores the screen: an image value of 12 gives 3 whatever was there, because only the
  // low four bits are inverted. The others combine both values, for example 5 XOR 3 = 6 and 7 AND
  // 12 = 4.
  const Case cases[] = {
      {bgi::CopyPut, 3, 12, 12}, {bgi::CopyPut, 15, 0, 0}, {bgi::XORPut, 15, 15, 0},
      {bgi::XORPut, 0, 15, 15},  {bgi::XORPut, 5, 3, 6},   {bgi::OrPut, 3, 12, 15},
      {bgi::OrPut, 0, 0, 0},     {bgi::AndPut, 7, 12, 4},  {bgi::AndPut, 15, 0, 0},
      {bgi::NotPut, 3, 12, 3},   {bgi::NotPut, 15, 15, 0}, {bgi::NotPut, 15, 0, 15},
  };
  for (const Case& c : cases) {
    // The image value passes through the screen: it is set at 0, 0 and picked up as a one-pixel
    // image of 4 + 1 bytes. The target is the neighbour at 1, 0, so the source does not disturb
    // it.
    g.SetPixel(0, 0, c.image);
    uint8_t image[5];
    g.GetImage(0, 0, 0, 0, image);
    g.SetPixel(1, 0, c.screen);
    g.PutImage(1, 0, image, c.op);
    EXPECT_EQ(g.Pixel(1, 0), c.expected) << c.op << ": " << int{c.screen} << "/" << int{c.image};
  }
}

TEST_F(GraphTest, ImagesUseViewportCoordinatesAndStopAtTheScreenEdge) {
  g.SetViewPort(200, 100, 400, 300, true);
  g.Line(0, 0, 3, 0);  // screen 200..203, 100
  std::vector<uint8_t> image(g.ImageSize(0, 0, 3, 0));
  g.GetImage(0, 0, 3, 0, image.data());
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.end()),
            std::vector<uint8_t>(4, Graph::kWhite));
  // Puts also start from the viewport origin, so 10, 10 lands on screen 210, 110.
  g.PutImage(10, 10, image.data(), bgi::CopyPut);
  for (int x = 210; x <= 213; ++x) EXPECT_EQ(g.Pixel(x, 110), Graph::kWhite);

  // Off-screen pixels read as dark and are skipped when put back, even
  // outside the viewport (images are cut by the screen only).
  g.SetViewPort(0, 0, 639, 479, true);
  // A 10 x 10 image whose first five columns and rows lie off the screen. Screen pixel 0, 0 is
  // therefore column 5 of row 5, as the index below spells out.
  std::vector<uint8_t> corner(g.ImageSize(-5, -5, 4, 4));
  g.SetPixel(0, 0, 15);
  g.GetImage(-5, -5, 4, 4, corner.data());
  EXPECT_EQ(std::count(corner.begin() + 4, corner.end(), 15), 1);
  EXPECT_EQ(corner[4 + 5 * 10 + 5], 15);
  // Only the first five columns and rows fit on the screen. They are dark in the image, so
  // inverting lights them up to the corner 639, 479.
  g.PutImage(635, 475, corner.data(), bgi::NotPut);
  // Here the lit image pixel falls on -2, -2 and is skipped, while the visible ones are zero and
  // XOR leaves the screen as it is.
  g.PutImage(-7, -7, corner.data(), bgi::XORPut);
  // Columns after the third would pass INT_MAX, so each position has to be checked against the
  // screen without overflowing.
  g.PutImage(INT_MAX - 2, INT_MIN, corner.data(), bgi::CopyPut);
  EXPECT_EQ(g.Pixel(639, 479), 15);
  EXPECT_EQ(g.Pixel(635, 475), 15);
  EXPECT_EQ(g.Pixel(640 - 1, 475 + 5), 0) << "below the screen: nothing";
}

TEST(GraphRegistration, LinkedDriversAndFontsRegisterEveryTime) {
  Graph g;
  // Three rounds show that registering again is no error and that graphics mode can be entered
  // again after it was left.
  for (int round = 0; round < 3; ++round) {
    for (std::string_view driver : {"CGA", "EGA/VGA", "Herc", "AT&T", "PC 3270"})
      EXPECT_GE(g.RegisterBGIdriver(driver), 0) << driver;
    for (std::string_view font : {"Gothic", "SansSerif", "Small", "Triplex"})
      EXPECT_GE(g.RegisterBGIfont(font), 0) << font;
    EXPECT_EQ(g.GraphResult(), bgi::grOk);
    int driver = bgi::Detect, mode = 0;
    g.InitGraph(driver, mode, "");
    EXPECT_TRUE(g.Active());
    g.CloseGraph();
    g.RestoreCrtMode();
  }
}

TEST(GraphRegistration, FailuresGiveTheirCodeOnceThroughGraphResult) {
  struct Case {
    const char* name;
    bool as_driver;
    bool forced;
    int expected;
  };
  // Names must match exactly, including case, and drivers and fonts are separate lists: "Gothic"
  // is no driver and "CGA" no font. The forced cases use names that otherwise register, to reach
  // the failure path.
  const Case cases[] = {
      {"VGA", true, false, bgi::grInvalidDriver},     {"Gothic", true, false, bgi::grInvalidDriver},
      {"ega/vga", true, false, bgi::grInvalidDriver}, {"EGA/VGA", true, true, bgi::grInvalidDriver},
      {"Bold", false, false, bgi::grInvalidFont},     {"CGA", false, false, bgi::grInvalidFont},
      {"Triplex", false, true, bgi::grInvalidFont},
  };
  for (const Case& c : cases) {
    Graph g;
    // Has to come before the registration it is meant to make fail.
    if (c.forced) g.FailRegistrationOf(c.name);
    int answer = c.as_driver ? g.RegisterBGIdriver(c.name) : g.RegisterBGIfont(c.name);
    EXPECT_EQ(answer, c.expected) << c.name;
    EXPECT_EQ(g.GraphResult(), c.expected) << c.name;
    EXPECT_EQ(g.GraphResult(), bgi::grOk) << c.name << ": read once, then grOk";
    // Others still register.
    EXPECT_GE(g.RegisterBGIdriver("Herc"), 0);
    EXPECT_GE(g.RegisterBGIfont("Small"), 0);
  }
}

TEST(GraphRegistration, ErrorMessagesAreFrenchAndOnePerCode) {
  EXPECT_EQ(Graph::GraphErrorMsg(bgi::grOk), "Pas d'erreur");
  EXPECT_EQ(Graph::GraphErrorMsg(bgi::grInvalidDriver), "Pilote graphique invalide");
  EXPECT_EQ(Graph::GraphErrorMsg(bgi::grInvalidFont), "Fichier de police invalide");
  // Messages are CP437 bytes, so an expected text with accents has to be converted before
  // comparing.
  EXPECT_EQ(Graph::GraphErrorMsg(bgi::grNotDetected), "Carte graphique non détectée"_cp);
  std::set<std::string> messages;
  // insert reports false for a text already seen, so two codes sharing one message would fail
  // here.
  for (int code : {0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -18})
    EXPECT_TRUE(messages.insert(Graph::GraphErrorMsg(code)).second) << code;
  // An unknown code still gets a message, and the number in it tells the reader which code it was.
  EXPECT_NE(Graph::GraphErrorMsg(-99).find("-99"), std::string::npos);
}

TEST_F(GraphTest, BadViewportsAreRefusedAndGoodOnesResetThePosition) {
  g.MoveTo(30, 40);
  // Each entry breaks one rule: a negative corner, a right edge of 640 or bottom edge of 480 (one
  // past the last pixel), left beyond right, or top beyond bottom.
  const int bad[][4] = {
      {-1, 0, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 480}, {20, 0, 10, 10}, {0, 20, 10, 10}};
  for (const auto& b : bad) {
    g.SetViewPort(b[0], b[1], b[2], b[3], false);
    EXPECT_EQ(g.GraphResult(), bgi::grError) << b[0] << "," << b[1] << "," << b[2] << "," << b[3];
    // A refused call changes nothing: the full-screen viewport, its clipping and the current
    // position all stay.
    EXPECT_EQ(g.GetViewSettings().x2, 639);
    EXPECT_TRUE(g.GetViewSettings().clip);
  }
  EXPECT_EQ(g.GetX(), 30);
  // Equal corners are valid and give a viewport of one pixel. The line below covers screen x -5 to
  // 15 on row 6, and just 5, 6 gets through.
  g.SetViewPort(5, 6, 5, 6, true);
  EXPECT_EQ(g.GraphResult(), bgi::grOk);
  EXPECT_EQ(g.GetX(), 0);
  EXPECT_EQ(g.GetY(), 0);
  g.Line(-10, 0, 10, 0);
  EXPECT_EQ(LitPixels(g), (PointSet{{5, 6}}));
}

TEST_F(GraphTest, PbmDumpShowsLitPixelsAsBlackInk) {
  g.SetPixel(0, 0, 15);
  g.SetPixel(9, 1, 15);
  // Colour 3 instead of 15 shows that the dump treats any non-zero value as lit.
  g.SetPixel(639, 479, 3);
  const std::string pbm = FramebufferToPbm(g);
  const std::string header = "P4\n640 480\n";
  // A row of 640 pixels packs into 80 bytes, eight pixels to a byte.
  ASSERT_EQ(pbm.size(), header.size() + 80u * 480u);
  EXPECT_EQ(pbm.substr(0, header.size()), header);
  const auto byte = [&](int x, int y) {
    return static_cast<uint8_t>(pbm[header.size() + y * 80 + x / 8]);
  };
  EXPECT_EQ(byte(0, 0), 0x80);
  // Pixel 9 of row 1 is in the second byte of that row, at bit position 9 - 8 = 1 from the left:
  // 0x80 >> 1 = 0x40.
  EXPECT_EQ(byte(8, 1), 0x40);
  EXPECT_EQ(byte(639, 479), 0x01);
  // The three pixels fall in three different bytes, so every other byte must be zero.
  EXPECT_EQ(std::count(pbm.begin() + header.size(), pbm.end(), '\0'),
            static_cast<long>(80 * 480 - 3));
  // Both corners are included, which gives two rows of three characters, each row ended by a
  // newline.
  EXPECT_EQ(FramebufferToText(g, 0, 0, 2, 1), "#..\n...\n");
}

}  // namespace
}  // namespace korvelan
