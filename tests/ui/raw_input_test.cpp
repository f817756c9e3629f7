// The one wait for the mouse buttons and the one raw key read, in each of
// the ways the dialogs use them.

#include <gtest/gtest.h>

#include "frontend/headless/Headless.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {
namespace {

class RawInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAppState(); }
  void WithMouse() {
    pc.fe().SetMousePresent(true);
    DetectMouse();
    ASSERT_TRUE(App().MousePresent);
  }
  HeadlessPc pc;
};

// Buttons pressed and then released: once the press is seen, the wait
// returns at once, with the buttons still down, when it does not wait for
// them.
TEST_F(RawInputTest, WaitForButtonsUpWaitsForTheButtonsItIsAskedFor) {
  struct Case {
    ButtonsUp which;
    int buttons;  // driver bits: 1 left, 2 right, 4 middle
    bool waits;
  };
  const Case cases[] = {
      {ButtonsUp::kLeftAndRight, 1, true},  {ButtonsUp::kLeftAndRight, 2, true},
      {ButtonsUp::kLeftAndRight, 3, true},  {ButtonsUp::kLeftAndRight, 4, false},
      {ButtonsUp::kLeftAndRight, 6, false},  // the middle button hides the right one
      {ButtonsUp::kLeft, 1, true},          {ButtonsUp::kLeft, 2, false},
      {ButtonsUp::kLeft, 3, true},          {ButtonsUp::kAnyButton, 4, true},
      {ButtonsUp::kAnyButton, 2, true},     {ButtonsUp::kAnyButton, 6, true},
  };
  WithMouse();
  for (const Case& c : cases) {
    pc.fe().Press(c.buttons).Release(c.buttons);
    EXPECT_TRUE(RunScript([&] {
      while (mouse().Read().buttons != c.buttons) {
      }
      WaitForButtonsUp(c.which);
    }));
    EXPECT_EQ(mouse().Buttons() == 0, c.waits)
        << static_cast<int>(c.which) << " buttons " << c.buttons;
    RunScript([] {
      while (mouse().Read().buttons != 0) {
      }
    });
  }
}

TEST_F(RawInputTest, WaitForButtonsUpWithoutAMouseReturnsAtOnce) {
  pc.fe().Press(1).Release(1);
  WaitForButtonsUp();
  EXPECT_FALSE(pc.fe().ScriptEmpty());
}

TEST_F(RawInputTest, ReadRawKeyTakesASecondByteOnlyAfterAZeroWhenAskedTo) {
  pc.fe().Key("Down").Burst("ab").Bytes({0});
  EXPECT_EQ(ReadRawKey(RawKeyRead::kExtendedOnly), rawkey::kDown);
  EXPECT_EQ(ReadRawKey(RawKeyRead::kExtendedOnly), 'a');
  EXPECT_EQ(ReadRawKey(RawKeyRead::kExtendedOnly), 'b');
  EXPECT_EQ(ReadRawKey(RawKeyRead::kExtendedOnly), 0);  // a lone 0 stays 0
}

}  // namespace
}  // namespace korvelan
