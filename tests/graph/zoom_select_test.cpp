// The zoom rectangle: key steps and mouse acceleration within the zoom area,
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

TEST(ZoomStepTest, MouseMovesAreAcceleratedAndKeptInside) {
  struct Case {
    ZoomPoint from, mouse, to;
  };
  const Case cases[] = {
      {{300, 300}, {301, 299}, {301, 299}},  // one pixel: as it is
      {{300, 300}, {303, 300}, {309, 300}},  // 3 becomes 9
      {{300, 300}, {298, 304}, {296, 316}},  // -2 becomes -4, 4 becomes 16
      {{580, 300}, {585, 300}, {588, 300}},  // 25 past the right edge: one inside
      {{90, 120}, {85, 113}, {80, 113}},     // -5 past the left edge; -7 past the top
      {{300, 400}, {300, 405}, {300, 410}},
  };
  for (const Case& c : cases) {
    ZoomPoint p = ZoomMouseStep(c.from, c.mouse.x, c.mouse.y, kArea);
    EXPECT_EQ(p.x, c.to.x) << c.mouse.x;
    EXPECT_EQ(p.y, c.to.y) << c.mouse.y;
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

TEST_F(ZoomSelectTest, TheMouseMovesWithAccelerationAndItsButtonsAnswer) {
  pc.fe().SetMousePresent(true);
  // 3 pixels right become 9: (96, 116); the left button takes it.
  pc.fe().MousePixel(90, 116).Press(1).Release(1);
  // 4 and 4 become 16 and 16: (112, 132).
  pc.fe().MousePixel(100, 120).Press(1).Release(1);
  ASSERT_TRUE(Select());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(x1, 96);
  EXPECT_EQ(y1, 48);
  EXPECT_EQ(x2, 112);
  EXPECT_EQ(y2, 55);
  // The right button cancels.
  pc.fe().Press(2).Release(2);
  ASSERT_TRUE(Select());
  EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace korvelan
