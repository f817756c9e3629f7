// Where the PC's screen stands in the window and how the pointer maps to
// the mouse driver.

#include "frontend/window/ScreenLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvelan::window {
namespace {

struct FitCase {
  int out_w, out_h;
  Rect area;
};

TEST(ScreenLayoutTest, FourThirdsCentred) {
  const FitCase kCases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bands left and right
      {800, 1000, {0, 200, 800, 600}},     // tall: bands above and below
      {641, 480, {0, 0, 640, 480}},        // an odd pixel left over
      {0, 0, {0, 0, 1, 1}},                // a window shrunk to nothing
  };
  for (const FitCase& c : kCases)
    EXPECT_EQ(FitScreen(c.out_w, c.out_h), c.area) << c.out_w << "x" << c.out_h;
}

TEST(ScreenLayoutTest, WindowOpensAtTheLargestWholeScaleThatFits) {
  struct Case {
    int usable_w, usable_h, scale;
  };
  const Case kCases[] = {
      {1280, 1024, 2},  // 1280 x 960 and its title bar
      {1280, 1000, 2},  // a panel takes some height: still room
      {1280, 960, 1},   // no room left for the title bar
      {1024, 768, 1},  {1920, 1080, 2}, {2560, 1600, 3},
      {3840, 2160, 4}, {600, 400, 1},  // smaller than the screen: opens at 1 all the same
  };
  for (const Case& c : kCases)
    EXPECT_EQ(OpeningScale(c.usable_w, c.usable_h, 640, 480), c.scale)
        << c.usable_w << "x" << c.usable_h;
}

TEST(ScreenLayoutTest, PrescaleByWholeMultiples) {
  int fx = 0, fy = 0;
  PrescaleFactors({0, 0, 1280, 960}, 640, 400, fx, fy);
  EXPECT_EQ(fx, 2);
  EXPECT_EQ(fy, 2);  // 800 rows, then smoothed to 960
  PrescaleFactors({0, 0, 1280, 960}, 640, 480, fx, fy);
  EXPECT_EQ(fx, 2);
  EXPECT_EQ(fy, 2);  // exact
  PrescaleFactors({0, 0, 320, 240}, 640, 400, fx, fy);
  EXPECT_EQ(fx, 1);
  EXPECT_EQ(fy, 1);
}

struct MouseCase {
  const char* what;
  Rect area;
  bool graphics;
  int space_w, space_h;
  int x, y;
  DriverPoint expected;
};

TEST(ScreenLayoutTest, PointerToDriver) {
  const Rect plain{0, 0, 640, 480};
  const Rect big{240, 0, 1440, 1080};  // 1920 x 1080, 2.25 times
  const MouseCase kCases[] = {
      // Text: 8 units per cell both ways; a cell is 8 x 16 pixels of the
      // 640 x 400 picture, shown 640 x 480 (rows 19.2 pixels high).
      {"text, first cell", plain, false, 640, 200, 0, 0, {0, 0}},
      {"text, inside the first cell", plain, false, 640, 200, 7, 19, {0, 0}},
      {"text, second column", plain, false, 640, 200, 8, 0, {8, 0}},
      {"text, second row", plain, false, 640, 200, 0, 20, {0, 8}},
      {"text, cell 40 of row 12", plain, false, 640, 200, 320 + 3, 235, {320, 96}},
      {"text, last cell", plain, false, 640, 200, 639, 479, {632, 192}},
      {"text, left of the area", big, false, 640, 200, 10, 500, {0, 88}},
      {"text, right of the area", big, false, 640, 200, 1900, -5, {632, 0}},
      {"text, scaled", big, false, 640, 200, 240 + 18 * 10 + 1, 43 * 3 + 1, {80, 24}},
      // Graphics: pixels of the 640 x 480 screen.
      {"graphics, corner", plain, true, 640, 480, 0, 0, {0, 0}},
      {"graphics, pixel", plain, true, 640, 480, 123, 456, {123, 456}},
      {"graphics, scaled", big, true, 640, 480, 240 + 225, 1079, {100, 479}},
      {"graphics, outside", big, true, 640, 480, 0, 2000, {0, 479}},
  };
  for (const MouseCase& c : kCases)
    EXPECT_EQ(OutputToDriver(c.area, c.graphics, c.space_w, c.space_h, c.x, c.y), c.expected)
        << c.what;
}

// Putting the pointer where the program put the mouse and reading it back
// gives the same driver position, for every cell and across sizes.
TEST(ScreenLayoutTest, DriverToPointerAndBack) {
  for (const Rect& area : {Rect{0, 0, 640, 480}, Rect{240, 0, 1440, 1080}, Rect{3, 7, 333, 250}}) {
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column) {
        const DriverPoint p{8 * column, 8 * row};
        int x = 0, y = 0;
        DriverToOutput(area, false, 640, 200, p, x, y);
        EXPECT_EQ(OutputToDriver(area, false, 640, 200, x, y), p) << column << "," << row;
      }
    if (area.w < 640) continue;  // graphics pixels survive only without shrinking
    for (int gy = 0; gy < 480; gy += 7)
      for (int gx = 0; gx < 640; gx += 13) {
        const DriverPoint p{gx, gy};
        int x = 0, y = 0;
        DriverToOutput(area, true, 640, 480, p, x, y);
        EXPECT_EQ(OutputToDriver(area, true, 640, 480, x, y), p) << gx << "," << gy;
      }
  }
}

TEST(ScreenLayoutTest, ChangedRect) {
  const int w = 16, h = 10;
  std::vector<uint32_t> before(w * h, 1), after(w * h, 1);
  EXPECT_EQ(ChangedRect(before, after, w, h), Rect{});
  after[3 * w + 5] = 2;
  EXPECT_EQ(ChangedRect(before, after, w, h), (Rect{5, 3, 1, 1}));
  after[7 * w + 2] = 2;
  after[4 * w + 15] = 2;
  EXPECT_EQ(ChangedRect(before, after, w, h), (Rect{2, 3, 14, 5}));
  after[0] = 2;
  after[w * h - 1] = 2;
  EXPECT_EQ(ChangedRect(before, after, w, h), (Rect{0, 0, w, h}));
  // Pictures of the wrong size count as changed everywhere.
  EXPECT_EQ(ChangedRect(std::vector<uint32_t>(3), after, w, h), (Rect{0, 0, w, h}));
}

TEST(ScreenLayoutTest, SourcePixels) {
  int sx = 0, sy = 0;
  OutputToSource({100, 50, 1280, 960}, 640, 400, 100 + 1279, 50 + 959, sx, sy);
  EXPECT_EQ(sx, 639);
  EXPECT_EQ(sy, 399);
  OutputToSource({100, 50, 1280, 960}, 640, 400, 99, 49, sx, sy);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 0);
  int x = 0, y = 0;
  SourceToOutput({100, 50, 1280, 960}, 640, 480, 0, 0, x, y);
  EXPECT_EQ(x, 101);
  EXPECT_EQ(y, 51);
}

}  // namespace
}  // namespace korvelan::window
