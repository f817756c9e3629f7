// Key translation, PollInput, the mouse answers and the shadow screen copy.

#include <gtest/gtest.h>

#include "frontend/headless/Headless.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "ui/Input.h"
#include "ui/ShadowScreen.h"

namespace korvelan {
namespace {

// Runs the keyboard, mouse, speaker, cursor and shadow-screen helpers on a headless PC whose input
// is a queued script. A test queues keys, clicks and waits through pc.fe(), calls the helper, then
// checks its result and the state of the emulated devices. Helpers that may block run inside
// RunScript, which reports whether the callback finished. Mouse tests must call DetectMouse after
// SetMousePresent.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  HeadlessPc pc;
};

TEST_F(InputTest, ReadKeyCodeTranslatesExtendedKeys) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint8_t code;
  };
  const Case cases[] = {
      {{0, 0x44}, 0x80}, {{0, 0x3B}, 0x81}, {{0, 0x43}, 0x89}, {{0, 0x48}, 0xF0}, {{0, 0x50}, 0xF1},
      {{0, 0x4B}, 0xF2}, {{0, 0x4D}, 0xF3}, {{0, 0x49}, 0xF4}, {{0, 0x51}, 0xF5}, {{0, 0x47}, 0xF8},
      {{0, 0x4F}, 0xF9}, {{0, 0x52}, 0x16}, {{0, 0x53}, 0x10}, {{8}, 0x7F},       {{127}, 0x7F},
      {{0, 0x2D}, '-'},  {{'a'}, 'a'},      {{0x82}, 0x82},
  };
  // All sequences are queued before the first read, so each ReadKeyCode call must take exactly its
  // own one or two bytes. A byte too many or too few would shift every later result.
  for (const Case& c : cases) pc.fe().Bytes(c.bytes);
  for (const Case& c : cases) EXPECT_EQ(ReadKeyCode(), c.code);
}

TEST_F(InputTest, ALoneZeroGivesZero) {
  pc.fe().Bytes({0});
  EXPECT_EQ(ReadKeyCode(), 0);
}

TEST_F(InputTest, ReadRawKeyCombinesTwoWaitingCodes) {
  pc.fe().Key("Down").Burst("ab").Type("c");
  // Down arrives as 0 then 0x50, and the second byte becomes the high one: 0 + 256 * 0x50 =
  // 0x5000. Burst leaves both letters waiting together, so they combine too; 'c' has nothing
  // behind it and comes back alone.
  EXPECT_EQ(ReadRawKey(), 0x5000);
  EXPECT_EQ(ReadRawKey(), 'a' + 256 * 'b');
  EXPECT_EQ(ReadRawKey(), 'c');
}

TEST_F(InputTest, PollInputWithoutMouseOrKeyIsFalseAtOnce) {
  EXPECT_FALSE(PollInput());
  pc.fe().Type("z");
  EXPECT_TRUE(RunScript([] {
    while (!PollInput()) {
    }
  }));
  EXPECT_FALSE(keyboard().KeyPressed());
}

TEST_F(InputTest, MouseChoiceReturnsOnlyAfterTheRelease) {
  pc.fe().SetMousePresent(true);
  DetectMouse();
  ASSERT_TRUE(App().MousePresent);
  pc.fe().Press(1).Wait(300).Release(1);
  char answer = 0;
  bool got = false;
  RunScript([&] {
    while (!got) got = MouseChoice('O', 'N', answer);
  });
  EXPECT_TRUE(got);
  EXPECT_EQ(answer, 'O');
  EXPECT_EQ(mouse().Buttons(), 0);
  EXPECT_TRUE(pc.fe().ScriptEmpty());
}

TEST_F(InputTest, AskYesNoAnswers) {
  struct Case {
    bool mouse;
    const char* key;  // null: a click
    int button;
    char answer;
  };
  // A key that is neither answer is still returned, in upper case, and Enter comes back as 13, so
  // the caller has to apply the default shown in brackets.
  const Case cases[] = {
      {false, "o", 0, 'O'},    {false, "n", 0, 'N'},    {false, "x", 0, 'X'},
      {false, "Enter", 0, 13}, {true, nullptr, 1, 'O'}, {true, nullptr, 2, 'N'},
  };
  for (const Case& c : cases) {
    HeadlessPc local;
    ResetAppState();
    local.fe().SetMousePresent(c.mouse);
    DetectMouse();
    if (c.key == nullptr)
      local.fe().ClickCell(5, 5, c.button);
    else if (std::string(c.key) == "Enter")
      local.fe().Key("Enter");
    else
      local.fe().Type(c.key);
    crt().GotoXY(1, 1);
    char got = 0;
    RunScript([&] { got = AskYesNo("Voulez vous un autre calcul ? O/N [O]", 'O', 'N'); });
    EXPECT_EQ(got, c.answer);
    EXPECT_EQ(ScreenLine(textScreen(), 1), "Voulez vous un autre calcul ? O/N [O]");
  }
}

TEST_F(InputTest, CompletionTonesPlayThreeNotes) {
  CompletionTones();
  const auto& tones = pc.fe().Tones();
  ASSERT_EQ(tones.size(), 3u);
  const int hz[] = {440, 554, 659};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tones[i].hz, hz[i]);
    EXPECT_EQ(tones[i].duration_ms, 150u);
  }
  EXPECT_EQ(speaker().CurrentTone(), 0);
}

TEST_F(InputTest, CursorShapes) {
  SetTextCursor(true);
  EXPECT_EQ(textScreen().CursorStart(), 0);
  EXPECT_EQ(textScreen().CursorEnd(), 7);
  SetTextCursor(false);
  EXPECT_EQ(textScreen().CursorStart(), 6);
  SetEditCursor(true);
  EXPECT_EQ(textScreen().CursorStart(), 0);
  EXPECT_EQ(textScreen().CursorEnd(), 15);
  SetEditCursor(false);
  EXPECT_EQ(textScreen().CursorStart(), 15);
}

TEST_F(InputTest, ShowShadowCopiesOnlyForTheTwoKnownAdapters) {
  ClearShadow();
  PutShadowText(3, 25, "MODIFICATION", 0x70);
  for (uint16_t port : {uint16_t{0x3D4}, uint16_t{0x3B4}}) {
    HeadlessPc local;
    textScreen().SetVideoPortWord(port);
    ShowShadow();
    EXPECT_EQ(ScreenLine(textScreen(), 4), std::string(25, ' ') + "MODIFICATION");
    EXPECT_EQ(textScreen().Attr(3, 25), 0x70);
    EXPECT_EQ(textScreen().Attr(0, 0), 0x0F);
  }
  HeadlessPc other;
  textScreen().SetVideoPortWord(0x3C0);
  ShowShadow();
  EXPECT_EQ(ScreenLine(textScreen(), 4), "");
}

TEST_F(InputTest, PutShadowTextNeverWritesPastTheBuffer) {
  ClearShadow();
  // Cells 75 to 79 take '0' to '4'; the other five characters would fall behind the last cell of
  // the last row.
  PutShadowText(24, 75, "0123456789", 0x07);
  EXPECT_EQ(Shadow().Char(24, 79), '4');
}

}  // namespace
}  // namespace korvelan
