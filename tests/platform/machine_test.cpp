// The virtual PC's text output, keyboard buffer, mouse driver and the
// headless front-end's script rules.

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "frontend/headless/Headless.h"
#include "platform/Cp437.h"

namespace korvelan {
namespace {

// Polls as a program waiting for a key does.
bool WaitForKey() {
  // Each poll lets the front-end deliver more of the script. The result is true once a key is in
  // the buffer and false if the script runs out first.
  return RunScript([] {
    while (!keyboard().KeyPressed()) {
    }
  });
}

// GotoXY takes column then row, counted from 1, while textScreen() takes row then column, counted
// from 0. From column 79 of row 3, 'a' and 'b' fill cells 78 and 79 of row index 2, and 'c' goes
// to the first cell of the next row, which leaves the cursor at (2, 4).
TEST(Crt, WritesInTextAttrAndWrapsAfterColumn80) {
  HeadlessPc pc;
  crt().SetTextAttr(0x1E);
  crt().GotoXY(79, 3);
  crt().Write("abc");
  EXPECT_EQ(textScreen().Char(2, 78), 'a');
  EXPECT_EQ(textScreen().Char(2, 79), 'b');
  EXPECT_EQ(textScreen().Attr(2, 79), 0x1E);
  EXPECT_EQ(textScreen().Char(3, 0), 'c');
  EXPECT_EQ(crt().WhereX(), 2);
  EXPECT_EQ(crt().WhereY(), 4);
}

// ScreenLine counts rows from 1 and gives no trailing blanks, so the row that scrolls in compares
// equal to an empty string.
TEST(Crt, ScrollsUpAfterTheLastRow) {
  HeadlessPc pc;
  crt().GotoXY(1, 1);
  crt().Write("top");
  crt().GotoXY(1, 25);
  crt().Write("bottom");
  crt().WriteLn();
  EXPECT_EQ(ScreenLine(textScreen(), 24), "bottom");
  EXPECT_EQ(ScreenLine(textScreen(), 25), "");
  EXPECT_EQ(crt().WhereY(), 25);
  // Writing the very last cell scrolls as well.
  crt().GotoXY(80, 25);
  // The wrap happens as soon as column 80 is written, not at the next character: the 'x' has
  // already moved up to row 24 and the cursor waits in column 1.
  crt().Write("x");
  EXPECT_EQ(ScreenLine(textScreen(), 24).back(), 'x');
  EXPECT_EQ(crt().WhereX(), 1);
}

TEST(Crt, ControlCharacters) {
  HeadlessPc pc;
  crt().GotoXY(10, 5);
  // The backspace only steps the cursor back, so 'c' replaces 'b' and nine blanks stay in front.
  // The bell is counted and takes no cell.
  crt().Write("ab\bc\x07");
  EXPECT_EQ(ScreenLine(textScreen(), 5), "         ac");
  EXPECT_EQ(pc.fe().Bells(), 1);
  crt().Write("\rZ");
  EXPECT_EQ(textScreen().Char(4, 0), 'Z');
  crt().ClrScr();
  EXPECT_EQ(crt().WhereX(), 1);
  EXPECT_EQ(ScreenLine(textScreen(), 5), "");
  crt().GotoXY(0, 5);  // outside: ignored
  crt().GotoXY(81, 5);
  EXPECT_EQ(crt().WhereX(), 1);
  crt().HighVideo();
  EXPECT_EQ(crt().TextAttr() & 0x08, 0x08);
}

TEST(Crt, Cp437LiteralsReachVideoMemory) {
  HeadlessPc pc;
  crt().GotoXY(1, 1);
  // The literal is turned into one byte per character, so cell 8 holds the ▲ as 0x1E. That code
  // lies below the space but is drawn, unlike the bell or the backspace.
  crt().Write("Flèches ▲↑↓ ε Ω"_cp);
  EXPECT_EQ(textScreen().Char(0, 2), 0x8A);
  EXPECT_EQ(textScreen().Char(0, 8), 0x1E);
  EXPECT_EQ(ScreenLine(textScreen(), 1), "Flèches ▲↑↓ ε Ω");
}

TEST(Keyboard, ExtendedKeysArriveAsZeroThenScanCode) {
  HeadlessPc pc;
  pc.fe().Key("F3").Type("a");
  EXPECT_TRUE(WaitForKey());
  // Two bytes and not three: the zero and its scan code come together, while the typed 'a' stays
  // in the script until the buffer is empty.
  EXPECT_EQ(keyboard().Waiting(), 2u);
  EXPECT_EQ(keyboard().ReadKey(), 0);
  EXPECT_EQ(keyboard().ReadKey(), 0x3D);
  EXPECT_EQ(keyboard().ReadKey(), 'a');
}

TEST(Keyboard, NamedKeys) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"Enter", {13}},     {"Esc", {27}},         {"Backspace", {8}},   {"Shift+Tab", {0, 0x0F}},
      {"F10", {0, 0x44}},  {"Alt+F4", {0, 0x6B}}, {"Alt+X", {0, 0x2D}}, {"Ctrl+S", {0x13}},
      {"PgDn", {0, 0x51}}, {"Del", {0, 0x53}},
  };
  for (const Case& c : cases) {
    HeadlessPc pc;
    pc.fe().Key(c.name);
    std::vector<uint8_t> got;
    // One byte is read per run. When the script is over ReadKey throws before push_back happens,
    // and RunScript turns that into false. The limit of four stops a key that would yield too many
    // bytes.
    while (RunScript([&] { got.push_back(keyboard().ReadKey()); }) && got.size() < 4) {
    }
    EXPECT_EQ(got, c.bytes) << c.name;
  }
}

TEST(Keyboard, FeedingFromAFrontEndQueueNeverSplitsAnExtendedKey) {
  HeadlessPc pc;
  std::deque<uint8_t> pending;
  // Leaves exactly one free place, which is too small for the two-byte key queued behind the
  // letters.
  for (size_t i = 0; i + 1 < Keyboard::kCapacity; ++i) pending.push_back('a');
  pending.push_back(0);
  pending.push_back(0x48);
  keyboard().FeedFrom(pending);
  EXPECT_EQ(keyboard().Waiting(), Keyboard::kCapacity - 1);  // no room for both bytes
  ASSERT_EQ(pending.size(), 2u);
  // One read makes two places free, so the pair now goes in whole and fills the buffer to its
  // capacity.
  keyboard().ReadKey();
  keyboard().FeedFrom(pending);
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(keyboard().Waiting(), Keyboard::kCapacity);
  std::deque<uint8_t> lone_zero{0};
  keyboard().Clear();
  keyboard().FeedFrom(lone_zero);  // its scan code has not come yet
  EXPECT_TRUE(keyboard().Empty());
  EXPECT_EQ(lone_zero.size(), 1u);
}

// Making a HeadlessPc makes its machine the current one, and the free functions such as crt() and
// textScreen() follow it. Its end must bring back the machine that was current before.
TEST(Machine, ANestedMachineThatEndsGivesTheOuterOneBack) {
  EXPECT_FALSE(HaveMachine());
  {
    HeadlessPc outer;
    EXPECT_EQ(&TheMachine(), &outer.machine());
    {
      HeadlessPc inner;
      EXPECT_EQ(&TheMachine(), &inner.machine());
      crt().Write("inner");
    }
    ASSERT_TRUE(HaveMachine());
    EXPECT_EQ(&TheMachine(), &outer.machine());
    EXPECT_EQ(ScreenLine(textScreen(), 1), "") << "the inner machine wrote on its own screen";
  }
  EXPECT_FALSE(HaveMachine());
}

// The older machine ends while it is not the current one. It must not take the newer one's place,
// and the newer one must not bring back a destroyed machine when it ends.
TEST(Machine, MachinesEndingOutOfOrderLeaveTheLastMadeRunning) {
  auto first = std::make_unique<HeadlessPc>();
  auto second = std::make_unique<HeadlessPc>();
  Machine* last = &second->machine();
  first.reset();
  EXPECT_EQ(&TheMachine(), last);
  second.reset();
  EXPECT_FALSE(HaveMachine());
}

TEST(MachineDeathTest, AskingForTheMachineWhenNoneRunsEndsTheProcess) {
  // A machine left over from elsewhere would let the call below succeed, so this is checked first.
  ASSERT_FALSE(HaveMachine());
  EXPECT_DEATH(TheMachine(), "aucune machine ne tourne");
}

TEST(Headless, ExhaustedScriptEndsAWaitInsteadOfHanging) {
  HeadlessPc pc;
  pc.fe().Type("x");
  EXPECT_EQ(keyboard().ReadKey(), 'x');
  // Reading with nothing left throws. RunScript catches the same exception and returns false,
  // which is how a polling loop without an exit comes to an end.
  EXPECT_THROW(keyboard().ReadKey(), ScriptExhausted);
  EXPECT_FALSE(RunScript([] {
    while (!keyboard().KeyPressed()) {
    }
  }));
}

TEST(Headless, BurstPutsSeveralKeysInTheBufferAtOnce) {
  HeadlessPc pc;
  // Unlike Type, which holds the second key back until the first is read, Burst does not wait for
  // an empty buffer.
  pc.fe().Burst("ab");
  EXPECT_TRUE(WaitForKey());
  EXPECT_EQ(keyboard().Waiting(), 2u);
}

TEST(Headless, APressIsSeenBeforeItsRelease) {
  HeadlessPc pc;
  pc.fe().SetMousePresent(true);
  mouse().Reset();
  pc.fe().ClickCell(10, 3, 1);
  int seen_down = 0;
  // The result is ignored because the script may run out before the 5000 turns are done; only the
  // press seen on the way counts.
  RunScript([&] {
    for (int i = 0; i < 5000; ++i) {
      keyboard().KeyPressed();  // unrelated polls in between must not lose the press
      if (mouse().Read().buttons & 1) ++seen_down;
    }
  });
  EXPECT_GE(seen_down, 1);
  // Cells are 8 units wide and high and counted from 1: (10 - 1) * 8 = 72 and (3 - 1) * 8 = 16.
  EXPECT_EQ(mouse().X(), 72);
  EXPECT_EQ(mouse().Y(), 16);
}

TEST(Headless, WaitLetsVirtualTimePass) {
  HeadlessPc pc;
  pc.fe().Wait(500).Type("k");
  // Taken before the read, since it is the waiting inside ReadKey that moves the virtual clock
  // over the 500 ms. The later delay adds 2000 to it.
  uint64_t start = timer().NowMs();
  EXPECT_EQ(keyboard().ReadKey(), 'k');
  EXPECT_GE(timer().NowMs() - start, 500u);
  timer().Delay(2000);
  EXPECT_GE(timer().NowMs() - start, 2500u);
}

TEST(Mouse, LimitsClampThePositionAndResetRestoresThem) {
  HeadlessPc pc;
  pc.fe().SetMousePresent(true);
  ASSERT_TRUE(mouse().Reset());
  EXPECT_FALSE(mouse().CursorVisible());
  mouse().Show();
  EXPECT_TRUE(mouse().CursorVisible());
  mouse().Hide();
  mouse().Hide();
  mouse().Show();
  EXPECT_FALSE(mouse().CursorVisible());  // the driver counts hides
  mouse().SetHorizontalLimits(80, 160);
  mouse().SetVerticalLimits(8, 16);
  // Both axes are clamped separately: 500 comes down to 160 and 0 goes up to 8. A move from the
  // host obeys the same limits.
  mouse().SetPosition(500, 0);
  EXPECT_EQ(mouse().X(), 160);
  EXPECT_EQ(mouse().Y(), 8);
  mouse().HostMove(0, 100);
  EXPECT_EQ(mouse().X(), 80);
  EXPECT_EQ(mouse().Y(), 16);
  mouse().Reset();
  // The far corner is accepted unchanged, which shows that Reset dropped the narrow limits set
  // above.
  mouse().SetPosition(639, 199);
  EXPECT_EQ(mouse().X(), 639);
  EXPECT_EQ(mouse().Y(), 199);
}

TEST(Mouse, AbsentDriverAnswersResetWithFalse) {
  HeadlessPc pc;
  // A HeadlessPc has no mouse until SetMousePresent(true) is called.
  EXPECT_FALSE(mouse().Reset());
  EXPECT_EQ(mouse().Read().buttons, 0);
}

// A tone lasts until the next Sound or NoSound, measured in virtual time, so three speaker calls
// give two records.
TEST(Sound, TonesAreRecordedWithTheirDurations) {
  HeadlessPc pc;
  speaker().Sound(440);
  timer().Delay(150);
  speaker().Sound(554);
  timer().Delay(100);
  speaker().NoSound();
  ASSERT_EQ(pc.fe().Tones().size(), 2u);
  EXPECT_EQ(pc.fe().Tones()[0].hz, 440);
  EXPECT_EQ(pc.fe().Tones()[0].duration_ms, 150u);
  EXPECT_EQ(pc.fe().Tones()[1].duration_ms, 100u);
}

}  // namespace
}  // namespace korvelan
