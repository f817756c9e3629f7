// The typed scale: the dialog's screen and prompts, and which limits it keeps.

#include <gtest/gtest.h>

#include <string>

#include "frontend/headless/Headless.h"
#include "graph/ScaleDialog.h"
#include "plot/PlotScale.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "ui/NumberDisplay.h"

namespace korvelan {
namespace {

// Drives the scale dialog with scripted keys and checks the screen it leaves and the limits it
// returns. A test may first replace the 0 .. 8 by 0 .. 4 frame from SetUp, then queues its keys,
// by Answer or directly, and only then calls Run, which plays them into ScaleDialog. Several tests
// graduate the returned limits again to see which frame they lead to. The last test calls
// ChooseScaleLimits directly, without screen or keys.
class ScaleDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    scale = GraduateLimits(0, 8, 0, 4);
  }
  ScaleLimits Run() {
    ScaleLimits result;
    // EXPECT, since a gtest ASSERT cannot stand in a function that returns a value. If the script
    // runs out, the test fails but goes on with whatever result holds.
    EXPECT_TRUE(RunScript([&] { result = ScaleDialog(scale); }));
    return result;
  }
  void Answer(const char* xmin, const char* xmax, const char* ymin, const char* ymax) {
    // An empty answer types nothing, so its prompt gets a bare Enter.
    for (const char* a : {xmin, xmax, ymin, ymax}) pc.fe().Type(a).Key("Enter");
  }
  HeadlessPc pc;
  PlotScale scale;
};

TEST_F(ScaleDialogTest, ShowsTheLimitsAroundAFrameAndAsksEachOne) {
  scale = GraduateLimits(-2, 6, 0, 0.4);
  Answer("", "", "", "");
  Run();
  const TextScreen& s = textScreen();
  EXPECT_EQ(ScreenLine(s, 1), FormatExponent(scale.YMax, 9) + " ┌─────────────────────┐");
  // A literal beside the formatted value above, so that an error in FormatExponent cannot hide on
  // both sides.
  EXPECT_EQ(ScreenLine(s, 1).substr(0, 9), " 4.00E-01");
  EXPECT_EQ(ScreenLine(s, 2), "          │                     │");
  EXPECT_EQ(ScreenLine(s, 3), " 0.00E+00 └─────────────────────┘");
  EXPECT_EQ(ScreenLine(s, 4), "          -2.00E+00   6.00E+00");
  EXPECT_EQ(ScreenLine(s, 5), "");
  EXPECT_EQ(ScreenLine(s, 6), "xmin(-2.00E+00)=");
  EXPECT_EQ(ScreenLine(s, 7), "xmax( 6.00E+00)=");
  EXPECT_EQ(ScreenLine(s, 8), "ymin( 0.00E+00)=");
  EXPECT_EQ(ScreenLine(s, 9), "ymax( 4.00E-01)=");
}

TEST_F(ScaleDialogTest, EmptyAnswersKeepTheFrame) {
  Answer("", "", "", "");
  ScaleLimits l = Run();
  EXPECT_EQ(l.x_low, 0);
  // The factor applies to kept limits too. Graduating again undoes it: 7.999992 / 8 is just below
  // 1, so the step is 1 and the edge returns to 8.
  EXPECT_EQ(l.x_high, 8 * 0.999999);
  EXPECT_EQ(l.y_low, 0);
  EXPECT_EQ(l.y_high, 4 * 0.999999);
  PlotScale again = GraduateLimits(l.x_low, l.x_high, l.y_low, l.y_high);
  EXPECT_EQ(again.XMax, 8);
  EXPECT_EQ(again.YMax, 4);
}

TEST_F(ScaleDialogTest, TypedZeroAndEightGiveExactlyThatFrame) {
  // Differs from the typed x limits, so a kept value would show.
  scale = GraduateLimits(-30, 50, -1, 1);
  Answer("0", "8", "-1", "3");
  ScaleLimits l = Run();
  PlotScale s = GraduateLimits(l.x_low, l.x_high, l.y_low, l.y_high);
  EXPECT_EQ(s.XMin, 0);
  EXPECT_EQ(s.XMax, 8);
  EXPECT_EQ(s.XMantissa, 1);
  EXPECT_EQ(s.XExponent, 0);
  EXPECT_EQ(s.YMin, -1);
  EXPECT_EQ(s.YMax, 3);
}

TEST_F(ScaleDialogTest, TooCloseXLimitsAreRefusedWhileYIsTaken) {
  // 5 + 0.001 is above 5.0005, so both x limits fall back to the frame, not just one.
  Answer("5", "5.0005", "-1", "3");
  ScaleLimits l = Run();
  EXPECT_EQ(l.x_low, 0);
  EXPECT_EQ(l.x_high, 8 * 0.999999);
  EXPECT_EQ(l.y_low, -1);
  EXPECT_EQ(l.y_high, 3 * 0.999999);
}

TEST_F(ScaleDialogTest, AnInvalidAnswerAsksAgainAndAnEmptyOneThenKeepsTheValue) {
  pc.fe().Type("12,5").Key("Enter").Key("Enter");  // xmin: refused, then kept
  pc.fe().Type("9").Key("Enter").Type("1").Key("Enter");
  pc.fe().Type("abc").Key("Enter").Type("5").Key("Enter");
  ScaleLimits l = Run();
  // The refused text stays on its row and the prompt repeats one row lower, still offering the old
  // value.
  EXPECT_EQ(ScreenLine(textScreen(), 6), "xmin( 0.00E+00)=12,5");
  EXPECT_EQ(ScreenLine(textScreen(), 7), "xmin( 0.00E+00)=");
  EXPECT_EQ(l.x_low, 0);
  EXPECT_EQ(l.x_high, 9 * 0.999999);
  EXPECT_EQ(l.y_low, 1);
  EXPECT_EQ(l.y_high, 5 * 0.999999);
}

TEST(ChooseScaleLimitsTest, EachAxisIsJudgedOnItsOwn) {
  struct Case {
    ScaleLimits typed;
    bool x_taken, y_taken;
  };
  const ScaleLimits current{0, 8, 0, 4};
  const Case cases[] = {
      {{1, 2, 1, 2}, true, true},      {{5, 5.0005, 1, 2}, false, true},
      {{1, 2, 3, 3.001}, true, false},  // 3 + 0.001 is not below 3.001
      {{2, 1, 1, 2}, false, true},     {{-1, -0.998, -2, -1.9}, true, true},
  };
  for (const Case& c : cases) {
    ScaleLimits l = ChooseScaleLimits(current, c.typed);
    // An axis is taken or kept as a pair; typed and current limits never mix within it.
    const ScaleLimits& x = c.x_taken ? c.typed : current;
    const ScaleLimits& y = c.y_taken ? c.typed : current;
    EXPECT_EQ(l.x_low, x.x_low);
    EXPECT_EQ(l.x_high, x.x_high * 0.999999);
    EXPECT_EQ(l.y_low, y.y_low);
    EXPECT_EQ(l.y_high, y.y_high * 0.999999);
  }
}

}  // namespace
}  // namespace korvelan
