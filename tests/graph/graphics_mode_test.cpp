// Entering and leaving graphics mode, and the end of the program when a
// linked driver or font cannot be registered.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/headless/Headless.h"
#include "graph_pixels.h"
#include "platform/Cp437.h"
#include "plot/GraphicsMode.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

class GraphicsModeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  HeadlessPc pc;
};

TEST_F(GraphicsModeTest, EnteringAndLeavingManyTimes) {
  for (int i = 0; i < 20; ++i) {
    OpenGraphics();
    ASSERT_TRUE(graph().Active());
    EXPECT_EQ(TheGraphicsState().GraphDriver, bgi::VGA);
    EXPECT_EQ(TheGraphicsState().GraphMode, bgi::VGAHi);
    // The mouse space follows the mode: 640 by 480 in graphics, 640 by 200 in text. Repeating the
    // pair shows whether a close leaves something behind that disturbs the next open.
    EXPECT_EQ(mouse().SpaceWidth(), 640);
    EXPECT_EQ(mouse().SpaceHeight(), 480);
    CloseGraphics();
    ASSERT_FALSE(graph().Active());
    EXPECT_EQ(mouse().SpaceWidth(), 640);
    EXPECT_EQ(mouse().SpaceHeight(), 200);
  }
}

TEST_F(GraphicsModeTest, TextIsInHighIntensityAfterwardsAndAClosedScreenClosesAgain) {
  // Starts without the intensity bit: 0x07 plus 0x08 gives the 0x0F expected after closing. A
  // second close must change nothing.
  crt().SetTextAttr(0x07);
  OpenGraphics();
  CloseGraphics();
  EXPECT_EQ(crt().TextAttr(), 0x0F);
  CloseGraphics();
  EXPECT_FALSE(graph().Active());
  EXPECT_EQ(crt().TextAttr(), 0x0F);
}

TEST_F(GraphicsModeTest, WithoutAnAdapterTheProgramGoesOn) {
  graph().SetAdapterPresent(false);
  crt().SetTextAttr(0x07);
  const std::string first_row = ScreenLine(textScreen(), 1);
  OpenGraphics();
  // Still running: no message, graphics mode never entered, the failure left
  // for whoever asks, and what is drawn next lands nowhere.
  EXPECT_EQ(ScreenLine(textScreen(), 1), first_row);
  EXPECT_FALSE(graph().Active());
  EXPECT_EQ(TheGraphicsState().GraphDriver, bgi::grNotDetected);
  EXPECT_EQ(graph().GraphResult(), bgi::grNotDetected);
  graph().Line(0, 0, Graph::kWidth - 1, Graph::kHeight - 1);
  graph().OutTextXY(8, 8, "KORVELAN");
  EXPECT_EQ(LitPixels(graph(), 0, 0, Graph::kWidth - 1, Graph::kHeight - 1), 0);
  CloseGraphics();
  EXPECT_FALSE(graph().Active());
  EXPECT_EQ(crt().TextAttr(), 0x0F);
  EXPECT_EQ(mouse().SpaceWidth(), 640);
  EXPECT_EQ(mouse().SpaceHeight(), 200);
}

// The screen's first row on the standard error as the program ends, for the
// death test to read what was written there.
void ShowFirstRowAtExit() {
  std::string row = ScreenLine(textScreen(), 1);
  // The brackets mark the ends of the row, so the match in the death test covers the whole line
  // and not just part of it.
  std::fprintf(stderr, "[%s]\n", row.c_str());
}

TEST_F(GraphicsModeTest, ARegistrationThatFailsEndsTheProgramWithItsMessage) {
  // In this style each death test starts the test program again and runs this test from its
  // beginning up to the statement, so the setup has to be repeatable.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"CGA", bgi::grInvalidDriver},     {"EGA/VGA", bgi::grInvalidDriver},
      {"Herc", bgi::grInvalidDriver},    {"AT&T", bgi::grInvalidDriver},
      {"PC 3270", bgi::grInvalidDriver}, {"Gothic", bgi::grInvalidFont},
      {"SansSerif", bgi::grInvalidFont}, {"Small", bgi::grInvalidFont},
      {"Triplex", bgi::grInvalidFont},
  };
  for (const Case& c : cases) {
    std::string message = Cp437ToUtf8(Graph::GraphErrorMsg(c.code));
    // The block runs in a child process, which keeps the forced failure and the exit handler away
    // from the other cases. The handler is registered first because OpenGraphics does not return.
    EXPECT_EXIT(
        {
          graph().FailRegistrationOf(c.name);
          std::atexit(ShowFirstRowAtExit);
          OpenGraphics();
        },
        ::testing::ExitedWithCode(1),
        ::testing::HasSubstr("[" + std::string(c.name) + ": " + message + "]"))
        << c.name;
  }
}

}  // namespace
}  // namespace korvelan
