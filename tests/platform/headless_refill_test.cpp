// The headless front-end as the monkey drives it: a refill source asked when
// the script runs out, and an impatient user whose input reaches a program
// that looks elsewhere (a key while it only reads the mouse, a click while it
// only reads the keyboard), where a patient script would wait for ever.

#include <gtest/gtest.h>

#include "frontend/headless/Headless.h"

namespace korvelan {
namespace {

// A program that only reads the mouse until the left button is down.
void WaitForLeftButton() {
  while ((mouse().Read().buttons & 1) == 0) {
  }
}

// A program that only looks at the keyboard until a key has come.
void WaitForKey() {
  while (!keyboard().KeyPressed()) {
  }
}

TEST(HeadlessRefill, ImpatientInputReachesAProgramThatLooksElsewhere) {
  for (bool impatient : {false, true}) {
    HeadlessPc pc;
    pc.fe().SetMousePresent(true);
    mouse().Reset();
    pc.fe().SetImpatient(impatient);
    // Two keys waiting in front of the click: the second cannot go into a
    // buffer that the program never empties unless the user is impatient.
    pc.fe().Type("ab").ClickCell(3, 3);
    EXPECT_EQ(RunScript(WaitForLeftButton), impatient) << impatient;
  }
  for (bool impatient : {false, true}) {
    HeadlessPc pc;
    pc.fe().SetMousePresent(true);
    mouse().Reset();
    pc.fe().SetImpatient(impatient);
    // A move and a press the program never looks at stand before the key.
    pc.fe().MouseCell(5, 5).MouseCell(6, 6).Type("x");
    EXPECT_EQ(RunScript(WaitForKey), impatient) << impatient;
  }
}

TEST(HeadlessRefill, TheSourceIsAskedWhenTheScriptRunsOutAndMayStop) {
  HeadlessPc pc;
  int asked = 0;
  pc.fe().SetRefill([&asked](HeadlessFrontend& fe) {
    if (++asked <= 3) fe.Type("k");
  });
  int keys = 0;
  EXPECT_FALSE(RunScript([&keys] {
    for (;;) {
      if (keyboard().KeyPressed()) {
        keyboard().ReadKey();
        ++keys;
      }
    }
  })) << "the script ends once the source gives nothing";
  EXPECT_EQ(keys, 3);
  EXPECT_EQ(pc.fe().Deliveries(), 3u);
}

}  // namespace
}  // namespace korvelan
