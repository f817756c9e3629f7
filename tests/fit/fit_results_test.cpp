// The results screen of a fit and the criterion lines, on a headless PC.

#include <gtest/gtest.h>

#include <string>

#include "FitTestSupport.h"
#include "fit/FitResults.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

using fittest::Block;

// Fixture that calls the screen writers directly, without running a fit. The screen is cleared
// first, so a row that was not written reads as an empty string.
class FitResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    crt().ClrScr();
  }
  std::string Line(int row) { return ScreenLine(textScreen(), row); }
  HeadlessPc pc;
};

TEST_F(FitResultsTest, LaysOutFormulaCoefficientsAndDistance) {
  App().FormulaText = "A*EXP(B*X)+C";
  App().FitState = 0;
  // Index 0 is unused; the 1 at index 2 marks B as fixed.
  CoefficientFlags flags{0, 0, 1, 0};
  ShowFitResults(2, Block({2, -0.5, 1234567}), 3, flags, 0.0125);
  EXPECT_EQ(Line(1), "");
  EXPECT_EQ(Line(2), "");
  EXPECT_EQ(Line(3), "F(x)=A*EXP(B*X)+C");
  EXPECT_EQ(Line(4), "");
  EXPECT_EQ(Line(5), "");
  EXPECT_EQ(Line(6), "A=     2.000000     AJUSTE");
  EXPECT_EQ(Line(7), "B=    -0.500000     -FIXE-");
  // The number field is 13 columns wide. 1234567.000000 would need 14, so the value changes to
  // exponent form and the AJUSTE column stays aligned.
  EXPECT_EQ(Line(8), "C= 1.234567E+06     AJUSTE");
  EXPECT_EQ(Line(9), "");
  EXPECT_EQ(Line(10), "La distance Euclidienne est :0.0125");
  // The distance line on row 10 is ended, which leaves the cursor at the start of row 11.
  EXPECT_EQ(crt().WhereY(), 11);
  EXPECT_EQ(crt().WhereX(), 1);
}

TEST_F(FitResultsTest, LongFormulaIsSplitAfterThe75thCharacter) {
  struct Case {
    size_t length;
    std::string line3, line4;
  };
  const std::string a75(75, 'A');
  const Case cases[] = {
      {75, "F(x)=" + a75, ""},
      {76, "F(x)=" + a75, "B"},
      {100, "F(x)=" + a75, std::string(25, 'B')},
  };
  for (const Case& c : cases) {
    crt().ClrScr();
    // The A's fill the first row and the B's the rest, so a split at the wrong place shows at
    // once. Lengths below 75 would wrap around in the unsigned subtraction.
    App().FormulaText = a75 + std::string(c.length - 75, 'B');
    App().FitState = 0;
    ShowFitResults(2, Block({1}), 1, CoefficientFlags{}, 0);
    EXPECT_EQ(Line(3), c.line3) << c.length;
    EXPECT_EQ(Line(4), c.line4) << c.length;
    // The coefficients start on row 6 whether or not row 4 is used.
    EXPECT_EQ(Line(6), "A=     1.000000     AJUSTE") << c.length;
  }
}

TEST_F(FitResultsTest, DistanceOnlyWhileTheFitStands) {
  for (int16_t fit_state : {fit_state::kStale, fit_state::kFailed}) {
    crt().ClrScr();
    App().FormulaText = "A*X";
    App().FitState = fit_state;
    ShowFitResults(2, Block({3}), 1, CoefficientFlags{}, 0.5);
    EXPECT_EQ(Line(6), "A=     3.000000     AJUSTE") << fit_state;
    EXPECT_EQ(Line(7), "") << fit_state;
    EXPECT_EQ(Line(8), "") << fit_state;
    // The empty line is still written: the cursor is below it.
    EXPECT_EQ(crt().WhereY(), 8) << fit_state;
  }
}

// Without coefficient rows the blank separator moves up to row 6 and the distance to row 7.
TEST_F(FitResultsTest, NoCoefficientLineForACountOf0) {
  App().FormulaText = "X*X";
  App().FitState = 0;
  ShowFitResults(2, Block({}), 0, CoefficientFlags{}, 0.25);
  EXPECT_EQ(Line(6), "");
  EXPECT_EQ(Line(7), "La distance Euclidienne est :0.25");
}

TEST_F(FitResultsTest, CriterionLinesUseTheSeventeenCharacterExponentForm) {
  crt().GotoXY(1, 2);
  FitSummary summary;
  summary.criterion1 = 0;
  summary.criterion3 = 2.5e-11;
  WriteCriterionLines(summary);
  EXPECT_EQ(Line(2), "");
  EXPECT_EQ(Line(3), "-- Critère1 =  0.0000000000E+00 --");
  EXPECT_EQ(Line(4), "-- Critère3 =  2.5000000000E-11 --");
  EXPECT_EQ(crt().WhereY(), 5);
}

}  // namespace
}  // namespace korvelan
