#include "editors/CoefficientEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "platform/Real6.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

using editor_test::Cells;
using editor_test::Script;

// Sets F and its coefficients: values and flags from A on.
void SetFunction(const std::string& formula, const std::vector<double>& values,
                 const std::vector<int16_t>& fixed = {}) {
  // The formula is not compiled here: the count comes from the number of values, so the text may
  // be one that only serves the display. Missing flags count as 0, which the editor shows as
  // AJUSTE.
  AppState& app = App();
  app.FormulaText = formula;
  app.FunctionMissing = 0;
  app.CoefficientsMissing = 0;
  app.CoefficientCount = static_cast<int16_t>(values.size());
  for (size_t k = 0; k < values.size(); ++k) {
    app.Coefficients[k + 1] = values[k];
    app.CoefficientFixed[k + 1] = k < fixed.size() ? fixed[k] : 0;
  }
}

class CoefficientEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
  bool Run(const std::vector<std::string>& items) {
    Script(pc.fe(), items);
    return RunScript(CoefficientEditor);
  }
  std::pair<int, int> Cursor() const {  // 1-based (column, row), as on the screen
    return {textScreen().CursorColumn() + 1, textScreen().CursorRow() + 1};
  }
  HeadlessPc pc;
};

// Covers the member pc only; a test that builds another HeadlessPc has to set the mouse present on
// it as well.
class CoefficientEditorMouseTest : public CoefficientEditorTest {
 protected:
  void SetUp() override {
    CoefficientEditorTest::SetUp();
    pc.fe().SetMousePresent(true);
  }
};

TEST_F(CoefficientEditorTest, TheScreenMatchesTheGoldenDump) {
  SetFunction("A*EXP(-B*X)+C", {1.5, -0.25, 1234567}, {0, 1, 0});
  EXPECT_FALSE(Run({}));
  editor_test::CompareWithGolden("coefficient_editor.txt", DumpScreen(textScreen()));
  editor_test::CompareWithGolden("coefficient_editor.attr", DumpAttributes(textScreen()));
  // The cursor starts on the decimal point of A, column 17 counted from 0.
  EXPECT_EQ(Cursor(), std::make_pair(18, 14));
}

// The first line takes 55 characters of the formula, and the second is indented by the five
// characters of F(x)=.
TEST_F(CoefficientEditorTest, ALongFormulaGoesOnTwoLines) {
  const std::string formula = std::string(55, 'A') + "+B*X";
  SetFunction(formula, {1, 2});
  EXPECT_FALSE(Run({}));
  EXPECT_EQ(Cells(8, 10, 60), "F(x)=" + std::string(55, 'A'));
  EXPECT_EQ(Cells(9, 10, 10), "     +B*X ");
}

TEST_F(CoefficientEditorTest, HiddenDigitsAreDroppedWhenTheRowIsLeft) {
  for (const char* leave : {"Down", "Tab", "Enter"}) {
    HeadlessPc case_pc;  // a fresh machine for each case
    ResetAppState();
    SetFunction("A+B*X", {0.000123456, 2});
    App().FitState = 0;
    Script(case_pc.fe(), {leave, "Esc"});
    EXPECT_TRUE(RunScript(CoefficientEditor)) << leave;
    EXPECT_EQ(App().Coefficients[1], RoundToReal6(0.000123)) << leave;
    EXPECT_EQ(App().FitState, 1) << leave << ": the coefficient changed";
  }
}

// F3 empties the field before each value is typed. The x after 0.125 leaves no trace in the value
// and rings no bell.
TEST_F(CoefficientEditorTest, TypingValues) {
  SetFunction("A+B*X+C*X*X", {1, 2, 3});
  EXPECT_TRUE(Run({"F3", "=-1.5e2", "Enter", "F3", "=7 5", "Down", "F3", "=0.125x", "Esc"}));
  EXPECT_EQ(App().Coefficients[1], -150);
  EXPECT_EQ(App().Coefficients[2], 75) << "blanks inside a value are ignored";
  EXPECT_EQ(App().Coefficients[3], 0.125);
  EXPECT_EQ(App().FitState, 1);
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST_F(CoefficientEditorTest, EditingKeys) {
  const struct {
    const char* name;
    std::vector<std::string> keys;  // "····12.500000": column 17 is the '.'
    double value;
  } cases[] = {
      {"overwrite", {"=9"}, 129500000},
      {"backspace", {"Backspace"}, 1.5},
      {"delete", {"Del"}, 12500000},
      {"left then type", {"Left", "=3"}, 13.5},
      {"F3 from the status field", {"Tab", "F3", "Shift+Tab", "=4"}, 4},
  };
  for (const auto& c : cases) {
    HeadlessPc case_pc;  // a fresh machine for each case
    ResetAppState();
    SetFunction("A", {12.5});
    std::vector<std::string> keys = c.keys;
    keys.push_back("Esc");
    Script(case_pc.fe(), keys);
    EXPECT_TRUE(RunScript(CoefficientEditor)) << c.name;
    EXPECT_EQ(App().Coefficients[1], c.value) << c.name;
  }
}

// F3 blanks the field, then each of the five keys that would leave it rings the bell once. Esc is
// among them, so the editor is still running at the end.
TEST_F(CoefficientEditorTest, ABlankValueCannotBeLeft) {
  SetFunction("A+B", {3, 4});
  EXPECT_FALSE(Run({"F3", "Down", "Tab", "Enter", "Shift+Tab", "Esc"}));
  EXPECT_EQ(pc.fe().Bells(), 5);
  EXPECT_EQ(App().Coefficients[1], 0) << "the value becomes 0 meanwhile";
  EXPECT_EQ(Cursor(), std::make_pair(11 + 1, 14)) << "first cell of the value field, row A";
}

TEST_F(CoefficientEditorTest, ABlankValueCanBeLeftOnceTyped) {
  SetFunction("A+B", {3, 4});
  EXPECT_TRUE(Run({"F3", "Esc", "=8", "Esc"}));
  EXPECT_EQ(pc.fe().Bells(), 1);
  EXPECT_EQ(App().Coefficients[1], 8);
}

TEST_F(CoefficientEditorTest, UpAndDownStayOnTheCoefficients) {
  SetFunction("A+B+C", {1, 2, 3});
  EXPECT_FALSE(Run({"Up", "Down", "Down", "Down", "Down"}));
  EXPECT_EQ(Cursor(), std::make_pair(18, 16)) << "row of C";
  HeadlessPc up;
  // The second Up has no row to go to and stays on A. Down from the status field keeps to that
  // field, so it ends on B's status, not its value.
  Script(up.fe(), {"Down", "Up", "Up", "Tab", "Down"});
  EXPECT_FALSE(RunScript(CoefficientEditor));
  EXPECT_EQ(Cursor(), std::make_pair(35, 15)) << "status field of B";
}

// The first Enter goes to B, the last row. The second moves neither the row nor the cursor, which
// stays one cell right of the point.
TEST_F(CoefficientEditorTest, EnterOnTheLastRowStaysThere) {
  SetFunction("A+B", {1, 2});
  EXPECT_FALSE(Run({"Enter", "Right", "Enter"}));
  EXPECT_EQ(Cursor(), std::make_pair(19, 15));
}

TEST_F(CoefficientEditorTest, FocusOrder) {
  const struct {
    std::vector<std::string> keys;
    std::pair<int, int> cursor;
  } cases[] = {
      {{"Tab"}, {35, 14}},
      {{"Tab", "Tab"}, {54, 15}},
      {{"Tab", "Tab", "Tab"}, {68, 15}},
      {{"Tab", "Tab", "Tab", "Tab"}, {18, 14}},
      {{"Shift+Tab"}, {68, 15}},
      {{"Shift+Tab", "Shift+Tab"}, {54, 15}},
      {{"Shift+Tab", "Shift+Tab", "Shift+Tab"}, {35, 14}},
      {{"Tab", "Tab", "Right"}, {68, 15}},
      {{"Tab", "Tab", "Tab", "Left"}, {54, 15}},
      {{"Tab", "Tab", "Left", "Up", "Down"}, {54, 15}},
      {{"Right", "Right", "Tab", "Shift+Tab"}, {18, 14}},  // back on column 17
  };
  for (const auto& c : cases) {
    HeadlessPc case_pc;  // a fresh machine for each case
    ResetAppState();
    SetFunction("A+B", {1, 2});
    Script(case_pc.fe(), c.keys);
    EXPECT_FALSE(RunScript(CoefficientEditor)) << c.keys.size();
    EXPECT_EQ(Cursor(), c.cursor) << c.keys.size() << " keys, first " << c.keys[0];
  }
}

TEST_F(CoefficientEditorTest, TabFromEndReturnsWithoutCommitting) {
  SetFunction("A", {5});
  // On FIN the typed text of the field is not read: Tab goes back to it.
  EXPECT_FALSE(Run({"Shift+Tab", "Tab"}));
  EXPECT_EQ(Cursor(), std::make_pair(18, 14));
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST_F(CoefficientEditorTest, ShiftTabFromTheValueCommitsTheRow) {
  SetFunction("A", {5});
  EXPECT_FALSE(Run({"F3", "=6", "Shift+Tab"}));
  EXPECT_EQ(App().Coefficients[1], 6);
  EXPECT_EQ(Cursor(), std::make_pair(68, 15));
}

// Enter on a status field flips its flag: A goes from 0 to 1, B from 1 to 0.
TEST_F(CoefficientEditorTest, ToggleAndReset) {
  SetFunction("A+B", {3, 4}, {0, 1});
  App().FitState = 0;
  EXPECT_FALSE(Run({"Tab", "Enter", "Down", "Enter"}));
  EXPECT_EQ(App().CoefficientFixed[1], 1);
  EXPECT_EQ(App().CoefficientFixed[2], 0);
  EXPECT_EQ(Cells(13, 31, 6), "-FIXE-");
  EXPECT_EQ(Cells(14, 31, 6), "AJUSTE");
  EXPECT_EQ(App().FitState, 0) << "a toggle is not a change of value";

  HeadlessPc reset;
  SetFunction("A+B", {3, 4}, {1, 1});
  App().FitState = 0;
  // Goes through B's status to RAZ. The reset covers all coefficients, not just the row it was
  // reached from, and drops the fit.
  Script(reset.fe(), {"Down", "Tab", "Tab", "Enter"});
  EXPECT_FALSE(RunScript(CoefficientEditor));
  EXPECT_EQ(App().Coefficients[1], 1);
  EXPECT_EQ(App().Coefficients[2], 1);
  EXPECT_EQ(App().CoefficientFixed[1], 0);
  EXPECT_EQ(App().CoefficientFixed[2], 0);
  EXPECT_EQ(App().FitState, 1);
  EXPECT_EQ(Cursor(), std::make_pair(18, 14)) << "back on the value of A";
  EXPECT_EQ(Cells(14, 11, 13), "     1.000000");
}

TEST_F(CoefficientEditorTest, EndButtonAndExit) {
  SetFunction("A", {2});
  EXPECT_TRUE(Run({"Tab", "Tab", "Tab", "Enter"}));
  EXPECT_EQ(textScreen().CursorStart(), 6) << "underline cursor";
  EXPECT_EQ(App().Coefficients[1], 2);
}

// With a count of 0 the typed 5 has no coefficient to go to, and element 1 keeps the 1 it held
// before. The field cannot block Esc as a blank value would.
TEST_F(CoefficientEditorTest, WithoutCoefficientsEscStillLeaves) {
  SetFunction("X*X", {});
  EXPECT_TRUE(Run({"=5", "Down", "F3", "Tab", "Enter", "Esc"}));
  EXPECT_EQ(pc.fe().Bells(), 0);
  EXPECT_EQ(App().Coefficients[1], 1) << "nothing written beyond the count";
}

TEST_F(CoefficientEditorMouseTest, Clicks) {
  SetFunction("A+B+C", {1, 2, 3});
  pc.fe().ClickCell(20, 16);  // value of C
  EXPECT_FALSE(RunScript(CoefficientEditor));
  EXPECT_EQ(Cursor(), std::make_pair(20, 16));

  HeadlessPc toggle;
  toggle.fe().SetMousePresent(true);
  SetFunction("A+B+C", {1, 2, 3});
  // The status field covers columns 32 to 37, so the last click, at 38, is just past it. If it
  // counted, B would flip back to 0.
  toggle.fe().ClickCell(33, 15).ClickCell(37, 16).ClickCell(37, 17).ClickCell(38, 15);
  EXPECT_FALSE(RunScript(CoefficientEditor));
  EXPECT_EQ(App().CoefficientFixed[1], 0);
  EXPECT_EQ(App().CoefficientFixed[2], 1);
  EXPECT_EQ(App().CoefficientFixed[3], 1);
  EXPECT_EQ(Cursor(), std::make_pair(35, 16)) << "status field of C; row 17 is the frame";
}

// A click on another value row cannot leave a blank value, but it still moves the cursor within
// the row, without a bell. Clicks on a status field or a button are refused with one.
TEST_F(CoefficientEditorMouseTest, ClickFromABlankValue) {
  SetFunction("A+B", {3, 4});
  pc.fe().Key("F3").ClickCell(15, 15);
  EXPECT_FALSE(RunScript(CoefficientEditor));
  EXPECT_EQ(Cursor(), std::make_pair(15, 14)) << "the clicked column on the same row";
  EXPECT_EQ(pc.fe().Bells(), 0);

  HeadlessPc buttons;
  buttons.fe().SetMousePresent(true);
  SetFunction("A+B", {3, 4});
  buttons.fe().Key("F3").ClickCell(34, 15).ClickCell(54, 15).ClickCell(68, 15);
  EXPECT_FALSE(RunScript(CoefficientEditor));
  EXPECT_EQ(buttons.fe().Bells(), 3) << "status, RAZ and FIN refused";
  EXPECT_EQ(App().CoefficientFixed[2], 0);
}

TEST_F(CoefficientEditorMouseTest, ButtonClicks) {
  SetFunction("A+B", {3, 4}, {1, 0});
  // The clicks fall beside columns 54 and 68, where the cursor stands on the buttons, so more than
  // that one cell reacts. RAZ and FIN act on the click itself, without Enter.
  pc.fe().ClickCell(52, 15).ClickCell(70, 15);
  EXPECT_TRUE(RunScript(CoefficientEditor));
  EXPECT_EQ(App().Coefficients[1], 1);
  EXPECT_EQ(App().CoefficientFixed[1], 0);
  EXPECT_FALSE(pc.machine().mouse().CursorVisible());
}

}  // namespace
}  // namespace korvelan
