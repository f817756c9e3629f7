// The zoom rectangle: key steps and the pointer within the zoom area,
// both steps of the selection, their cancels and the restart on a rectangle
// without width or height.

#include <gtest/gtest.h>

#include <vector>

#include "frontend/headless/Headless.h"
#include "graph/ZoomSelect.h"
#include "plot/GraphicsMode.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {
namespace {

// The zoom area on the 640 x 480 screen.
constexpr ZoomArea kArea{79, 589, 112, 411};
constexpr ZoomPoint kStart{87, 116};

TEST(ZoomStepTest, AreaFollowsTheScreen) {
  Graph g;
  ZoomArea a = ZoomAreaOf(g);
  EXPECT_EQ(a.left, kArea.left);
  EXPECT_EQ(a.right, kArea.right);
  EXPECT_EQ(a.top, kArea.top);
  EXPECT_EQ(a.bottom, kArea.bottom);
}

TEST(ZoomStepTest, KeysMoveByFixedStepsAndCannotLeaveTheArea) {
  struct Case {
    ZoomPoint from;
    uint8_t key;
    ZoomPoint to;
  };
  const Case cases[] = {
      {kStart, keycode::kUp, {87, 112}},         {{87, 112}, keycode::kUp, {87, 112}},
      {kStart, keycode::kDown, {87, 120}},       {kStart, keycode::kLeft, {79, 116}},
      {{79, 116}, keycode::kLeft, {79, 116}},    {kStart, keycode::kRight, {95, 116}},
      {kStart, keycode::kPgUp, {87, 116}},       {kStart, keycode::kPgDn, {87, 132}},
      {kStart, keycode::kHome, {87, 116}},       {kStart, keycode::kEnd, {119, 116}},
      {{585, 400}, keycode::kRight, {585, 400}}, {{581, 400}, keycode::kRight, {589, 400}},
      {{560, 400}, keycode::kEnd, {560, 400}},   {{300, 400}, keycode::kPgDn, {300, 400}},
      {{300, 407}, keycode::kDown, {300, 411}},  {kStart, 'a', kStart},
  };
  for (const Case& c : cases) {
    ZoomPoint p = ZoomKeyStep(c.from, c.key, kArea);
    EXPECT_EQ(p.x, c.to.x) << c.from.x << "," << c.from.y << " key " << int(c.key);
    EXPECT_EQ(p.y, c.to.y) << c.from.x << "," << c.from.y << " key " << int(c.key);
  }
}

TEST(ZoomStepTest, ThePointerTakesTheCornerWhereItIsKeptInside) {
  struct Case {
    ZoomPoint from, pointer, to;
  };
  const Case cases[] = {
      {{300, 300}, {301, 299}, {301, 299}},  // a pixel away: there
      {kStart, {500, 400}, {500, 400}},      // far away in one move: there too
      {{300, 300}, {700, 300}, {589, 300}},  // past the right edge: on it
      {{300, 300}, {10, 20}, {79, 112}},     // past the left and the top
      {{300, 300}, {300, 479}, {300, 411}},  // past the bottom
      {{589, 411}, {589, 411}, {589, 411}},  // the corner of the area itself
  };
  for (const Case& c : cases) {
    ZoomPoint p = ZoomPointerStep(c.from, c.pointer.x, c.pointer.y, kArea);
    EXPECT_EQ(p.x, c.to.x) << c.pointer.x << "," << c.pointer.y;
    EXPECT_EQ(p.y, c.to.y) << c.pointer.x << "," << c.pointer.y;
  }
}

class ZoomSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    OpenGraphics();
    for (int y = 0; y < 480; y += 5) graph().Line(0, y, 639, y);
  }
  // Runs the selection; false when the script ran out first.
  bool Select() {
    return RunScript([&] { result = ZoomSelect(x1, y1, x2, y2); });
  }
  void Keys(std::initializer_list<const char*> names) {
    for (const char* n : names) pc.fe().Key(n);
  }
  HeadlessPc pc;
  int16_t result = -1, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Corners in the 640 x 200 space: x * 640 / 639 and y * 200 / 479, truncated.
TEST_F(ZoomSelectTest, KeysChooseBothCornersWhichComeBackOrdered) {
  std::vector<uint8_t> before = graph().Framebuffer();
  Keys({"End", "End", "End", "End", "PgDn", "PgDn", "PgDn", "PgDn", "Enter"});  // (215, 180)
  Keys({"Home", "Home", "Home", "PgUp", "PgUp", "Enter"});                      // (119, 148)
  ASSERT_TRUE(Select());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(x1, 119);
  EXPECT_EQ(x2, 215);
  EXPECT_EQ(y1, 61);
  EXPECT_EQ(y2, 75);
  EXPECT_EQ(graph().Framebuffer(), before);  // crosshair and band erased
}

TEST_F(ZoomSelectTest, EscOnTheCrosshairCancelsAndLeavesTheGraph) {
  std::vector<uint8_t> before = graph().Framebuffer();
  Keys({"Right", "Down", "Esc"});
  ASSERT_TRUE(Select());
  EXPECT_EQ(result, 1);
  EXPECT_EQ(graph().Framebuffer(), before);
}

TEST_F(ZoomSelectTest, EscOnTheBandGivesTheCrosshairBackAtTheFirstCorner) {
  Keys({"Right", "Right", "Enter"});  // first corner (103, 116)
  Keys({"Right", "Down", "Esc"});     // band cancelled
  Keys({"Enter"});                    // the same first corner again
  Keys({"End", "PgDn", "Enter"});     // second corner (135, 132)
  ASSERT_TRUE(Select());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(x1, 103);
  EXPECT_EQ(x2, 135);
  EXPECT_EQ(y1, 48);
  EXPECT_EQ(y2, 55);
}

TEST_F(ZoomSelectTest, ARectangleWithoutWidthOrHeightStartsAgain) {
  Keys({"Enter", "Enter"});                   // a point
  Keys({"Enter", "End", "Enter"});            // a horizontal line
  Keys({"Right", "Enter", "Down", "Enter"});  // (95, 116) to (95, 120): a vertical line
  Keys({"Enter", "End", "PgDn", "Enter"});    // from the start point again
  ASSERT_TRUE(Select());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(x1, 87);
  EXPECT_EQ(y1, 48);
  EXPECT_EQ(x2, 119);
  EXPECT_EQ(y2, 55);
}

TEST_F(ZoomSelectTest, KeysCannotTakeACornerOutOfTheArea) {
  Keys({"Home", "Left", "Left", "Up", "Up", "PgUp", "Enter"});  // stops at (79, 112)
  Keys({"Right", "Down", "Enter"});
  ASSERT_TRUE(Select());
  EXPECT_EQ(x1, 79);
  EXPECT_EQ(y1, 46);
  EXPECT_EQ(x2, 87);
  EXPECT_EQ(y2, 48);
}

TEST_F(ZoomSelectTest, ThePointerTakesEachCornerWhereItIsClicked) {
  pc.fe().SetMousePresent(true);
  // A move across the frame in one go: the corner is where the pointer is,
  // and the crosshair keeps following it.
  pc.fe().MousePixel(400, 300).MousePixel(150, 160).Press(1).Release(1);
  pc.fe().MousePixel(500, 350).Press(1).Release(1);
  ASSERT_TRUE(Select());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(x1, 150);  // 150 * 640 / 639
  EXPECT_EQ(y1, 66);   // 160 * 200 / 479
  EXPECT_EQ(x2, 500);
  EXPECT_EQ(y2, 146);
  // The right button cancels.
  pc.fe().Press(2).Release(2);
  ASSERT_TRUE(Select());
  EXPECT_EQ(result, 1);
}

TEST_F(ZoomSelectTest, ADragTakesTheRectangleFromPressToRelease) {
  pc.fe().SetMousePresent(true);
  std::vector<uint8_t> before = graph().Framebuffer();
  pc.fe().MousePixel(200, 150).Press(1).MousePixel(300, 250).MousePixel(320, 260).Release(1);
  ASSERT_TRUE(Select());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(x1, 200);
  EXPECT_EQ(y1, 62);
  EXPECT_EQ(x2, 320);
  EXPECT_EQ(y2, 108);
  EXPECT_EQ(graph().Framebuffer(), before);  // the band erased
  EXPECT_EQ(mouse().Buttons(), 0);
}

TEST_F(ZoomSelectTest, ClicksAndKeysMixAndThePointerStaysInTheArea) {
  pc.fe().SetMousePresent(true);
  // A click far outside the area takes its nearest edge; keys then move the
  // second corner from there.
  pc.fe().MousePixel(5, 5).Press(1).Release(1);
  Keys({"End", "PgDn", "Enter"});
  ASSERT_TRUE(Select());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(x1, 79);  // (79, 112)
  EXPECT_EQ(y1, 46);
  EXPECT_EQ(x2, 111);  // (111, 128)
  EXPECT_EQ(y2, 53);
}

}  // namespace
}  // namespace korvelan
