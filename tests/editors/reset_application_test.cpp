/*
 * Checks the command that erases the current work after asking for confirmation. The fixture fills
 * the application state with a complete work plus settings that must survive, and its three Expect
 * helpers describe the outcomes: work kept, work erased, settings untouched. Answers are queued as
 * keys before RunScript starts the command. When none comes, RunScript returns false with the
 * question still on the screen, which lets the tests look at it.
 */
#include "editors/ResetApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

class ResetApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    // A whole work, and the items a reset must not touch.
    AppState& app = App();
    app.FormulaText = "A*X+B";
    // 0 means present here: the same flags are expected to be 1 once the work is erased.
    app.FunctionMissing = app.CoefficientsMissing = app.PointsMissing = 0;
    app.FitState = 0;
    app.CoefficientCount = 2;
    // The leading 0 fills the unused index 0, so coefficient 1 is 3.
    app.Coefficients = {0, 3, 4, 5, 6, 7, 8};
    app.CoefficientFixed = {0, 1, 1, 0, 1, 0, 1};
    editor_test::SetPoints({{1, 2}, {3, 4}});
    // Lies far beyond the two points in use, to show whether the reset clears the whole column or
    // just the rows counted.
    app.PointX[100] = 9;
    app.FitDistance = 0.125;
    app.DefaultDrive = 'D';
    app.OdeText1 = "X+Y";
    app.OdeTextN = "Y1";
    app.OdeOrder = 3;
    app.BeepAfterCalc = true;
    app.ExponentDisplay = true;
  }
  void TearDown() override { ResetProgramState(); }

  void ExpectUntouchedItems() {
    const AppState& app = App();
    EXPECT_EQ(app.FitDistance, 0.125);
    EXPECT_EQ(app.DefaultDrive, 'D');
    EXPECT_EQ(app.OdeText1, "X+Y");
    EXPECT_EQ(app.OdeTextN, "Y1");
    EXPECT_EQ(app.OdeOrder, 3);
    EXPECT_TRUE(app.BeepAfterCalc);
    EXPECT_TRUE(app.ExponentDisplay);
  }
  // Looks at a sample from each part of the work, including the value at row 100 outside the
  // table.
  void ExpectWorkKept() {
    const AppState& app = App();
    EXPECT_EQ(app.FormulaText, "A*X+B");
    EXPECT_EQ(app.FunctionMissing, 0);
    EXPECT_EQ(app.PointsMissing, 0);
    EXPECT_EQ(app.FitState, 0);
    EXPECT_EQ(app.CoefficientCount, 2);
    EXPECT_EQ(app.Coefficients[1], 3);
    EXPECT_EQ(app.PointCount, 2);
    EXPECT_EQ(app.PointX[100], 9);
  }
  // Erased does not mean zero everywhere: coefficients go back to 1.0 and none stays fixed, while
  // the point columns become 0.
  void ExpectWorkErased() {
    const AppState& app = App();
    EXPECT_EQ(app.FunctionMissing, 1);
    EXPECT_EQ(app.CoefficientsMissing, 1);
    EXPECT_EQ(app.PointsMissing, 1);
    EXPECT_EQ(app.FitState, 1);
    EXPECT_EQ(app.ReservedFlag, 1);
    EXPECT_EQ(app.CoefficientCount, 0);
    EXPECT_EQ(app.FormulaText, "");
    EXPECT_EQ(app.PointCount, 0);
    // Runs to the limit rather than to PointCount, which is 0 by now and would check nothing.
    for (int i = 1; i <= kMaxPoints; ++i) {
      EXPECT_EQ(app.PointX[i], 0) << i;
      EXPECT_EQ(app.PointY[i], 0) << i;
    }
    for (int k = 1; k <= kMaxCoefficients; ++k) {
      EXPECT_EQ(app.Coefficients[k], 1.0) << k;
      EXPECT_EQ(app.CoefficientFixed[k], 0) << k;
    }
  }

  HeadlessPc pc;
};

// The digit 0 is among the refusals because it is easily taken for the letter O.
TEST_F(ResetApplicationTest, OnlyTheLetterOAnswersYes) {
  const struct {
    const char* key;  // a key name, or text after '='
    bool erased;
  } cases[] = {
      {"=o", true},  {"=O", true},   {"Enter", false}, {"=n", false},
      {"=N", false}, {"Esc", false}, {"=0", false},
  };
  for (const auto& c : cases) {
    // Fills the work again for each case, since a case that answers yes has erased it.
    SetUp();
    editor_test::Script(pc.fe(), {c.key});
    EXPECT_TRUE(RunScript(ResetApplication)) << c.key;
    if (c.erased)
      ExpectWorkErased();
    else
      ExpectWorkKept();
    // Holds for both answers, so it stands outside the choice.
    ExpectUntouchedItems();
  }
}

TEST_F(ResetApplicationTest, TheQuestionStaysOnItsLine) {
  textScreen().Put(5, 5, 'Q', 7);
  // No key is queued, so the command is still waiting when the script ends.
  EXPECT_FALSE(RunScript(ResetApplication));
  EXPECT_EQ(ScreenLine(textScreen(), 1),
            "Voulez vous Reellement Effacer Le travail fait ? O/N [N]");
  EXPECT_EQ(textScreen().Char(5, 5), ' ') << "the screen was cleared";
  // The question has 56 characters and its closing blank is in column 57. WhereX counts from 1,
  // which gives 58.
  EXPECT_EQ(crt().WhereX(), 58) << "the cursor after the blank that ends the question";
  EXPECT_EQ(crt().WhereY(), 1);
}

// A mouse is present for both the front end and the program, yet the clicks neither confirm nor
// cancel, and the question stays up.
TEST_F(ResetApplicationTest, AClickIsNoAnswer) {
  pc.fe().SetMousePresent(true);
  App().MousePresent = true;
  pc.fe().ClickCell(10, 1, 1).ClickCell(10, 1, 2);
  EXPECT_FALSE(RunScript(ResetApplication)) << "still waiting for a key";
  ExpectWorkKept();
  EXPECT_EQ(ScreenLine(textScreen(), 1),
            "Voulez vous Reellement Effacer Le travail fait ? O/N [N]");
}

}  // namespace
}  // namespace korvelan
