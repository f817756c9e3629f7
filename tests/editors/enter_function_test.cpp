// The command that enters F(x): the editor until the text compiles or is
// emptied, the compile error screen, the coefficients the formula brings in
// and the availability flags.

#include "editors/EnterFunction.h"

#include <gtest/gtest.h>

#include <string>

#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

std::string Line(int row) {
  return ScreenLine(textScreen(), row);
}

// The text row `r` (1 or 2) of the editor, without the frame.
std::string EditorRow(int r) {
  const std::string line = Line(3 + r);
  // Thirteen columns before the text: 12 blanks and the 3-byte "█".
  return line.substr(15, line.size() - 15 - 3);
}

class EnterFunctionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    crt().SetTextAttr(0x0F);
  }

  // F defined as `text` with the coefficient values given.
  void Define(const std::string& text, std::initializer_list<double> values) {
    // The flags are cleared first so that a later 1 must come from the command. The compiler sets
    // the count from the text; `values` may be longer, which leaves old values in slots beyond the
    // count.
    AppState& s = App();
    s.FormulaText = text;
    s.FunctionMissing = 0;
    s.CoefficientsMissing = 0;
    s.FitState = 0;
    s.ReservedFlag = 0;
    int16_t error = 0;
    CompileFunction(s.FormulaText, s.CoefficientCount, error);
    ASSERT_EQ(error, 0);
    int k = 1;
    for (double v : values) s.Coefficients[k++] = v;
  }

  // Runs the command with the script given so far; true when it ended.
  static bool Run() {
    // False means the script ran out while the command was waiting, so the screen can be examined
    // as it stood. Another call starts the command afresh.
    return RunScript([] { EnterFunctionCommand(); });
  }

  HeadlessPc pc;
};

TEST_F(EnterFunctionTest, WithFunctionMissingTheEditorOpensEmpty) {
  // The stored text is set to something visible to show that the flag, not the text, decides what
  // the editor opens with.
  App().FormulaText = "SIN(X)*A";
  App().FunctionMissing = 1;
  EXPECT_FALSE(Run());
  EXPECT_EQ(EditorRow(1), std::string(50, ' '));
  EXPECT_EQ(EditorRow(2), std::string(50, ' '));
}

TEST_F(EnterFunctionTest, ANewFormulaIsNormalisedAndItsCoefficientsStartAtOneAdjusted) {
  AppState& s = App();
  // Leftover values and a fixed flag in the slots that A and B will take; all of them must be
  // replaced.
  s.Coefficients[1] = 3;
  s.Coefficients[2] = 4;
  s.CoefficientFixed[2] = 1;
  pc.fe().Type("a*exp(-b * x)").Key("Enter");
  ASSERT_TRUE(Run());
  EXPECT_EQ(s.FormulaText, "A*EXP(-B*X)");
  EXPECT_EQ(s.CoefficientCount, 2);
  EXPECT_EQ(s.Coefficients[1], 1.0);
  EXPECT_EQ(s.Coefficients[2], 1.0);
  EXPECT_EQ(s.CoefficientFixed[2], 0);
  EXPECT_EQ(s.FunctionMissing, 0);
  EXPECT_EQ(s.CoefficientsMissing, 0);
  EXPECT_EQ(s.FitState, 1);
  EXPECT_EQ(s.ReservedFlag, 1);
}

TEST_F(EnterFunctionTest, ACompileErrorIsShownUntilAKeyOrAClick) {
  App().FunctionMissing = 1;
  // The formula uses A and C without B, and this gap is what error 99 reports.
  pc.fe().Type("a*x+c").Key("Enter");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(22), "    Erreur 99 a la compilation");
  EXPECT_EQ(Line(23), "Variable X absente ou les Coefficients ne se suivent pas");
  EXPECT_EQ(Line(24), "    Taper une touche");
  for (int row = 1; row <= 21; ++row) EXPECT_EQ(Line(row), "") << row;
}

TEST_F(EnterFunctionTest, AfterTheErrorTheEditorReopensOnTheNormalisedText) {
  App().FunctionMissing = 1;
  // The "z" answers the error screen and is used up there, so it does not appear in the reopened
  // text.
  pc.fe().Type("a*x+c").Key("Enter").Type("z");
  EXPECT_FALSE(Run());
  EXPECT_EQ(EditorRow(1), "A*X+C" + std::string(45, ' '));
  EXPECT_EQ(Line(22), "");
}

TEST_F(EnterFunctionTest, CorrectingTheTextWhereItStandsEndsTheCommand) {
  App().FunctionMissing = 1;
  pc.fe().Type("a*x+c").Key("Enter").Type("z");
  // The reopened editor starts at column 1 in overwrite mode. Four moves reach column 5, where B
  // replaces C.
  pc.fe().Key("Right").Key("Right").Key("Right").Key("Right").Type("B").Key("Enter");
  ASSERT_TRUE(Run());
  EXPECT_EQ(App().FormulaText, "A*X+B");
  EXPECT_EQ(App().CoefficientCount, 2);
  EXPECT_EQ(App().FunctionMissing, 0);
}

TEST_F(EnterFunctionTest, TheRightButtonLeavesTheErrorScreen) {
  pc.fe().SetMousePresent(true);
  App().FunctionMissing = 1;
  // The right button counts wherever the pointer is; this cell is on no button.
  pc.fe().Type("a*x+c").Key("Enter").ClickCell(10, 10, 2);
  EXPECT_FALSE(Run());
  EXPECT_EQ(EditorRow(1), "A*X+C" + std::string(45, ' '));
}

TEST_F(EnterFunctionTest, TheFinButtonCompilesAndAnErrorWaitsForTheNextClick) {
  pc.fe().SetMousePresent(true);
  App().FunctionMissing = 1;
  pc.fe().Type("a*x+c").ClickCell(39, 16, 1);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(22), "    Erreur 99 a la compilation");
}

TEST_F(EnterFunctionTest, ChangingTheFormulaKeepsTheCoefficientsAlreadyInUse) {
  // 42 lies beyond the count of 2. When C comes into use it must start at 1.0 and not pick up this
  // value.
  Define("A*X+B", {5, 7, 42});
  AppState& s = App();
  s.CoefficientFixed[2] = 1;
  s.CoefficientFixed[3] = 1;  // left from an older formula
  pc.fe().Type("A*X**2+B*X+C").Key("Enter");
  ASSERT_TRUE(Run());
  EXPECT_EQ(s.FormulaText, "A*X**2+B*X+C");
  EXPECT_EQ(s.CoefficientCount, 3);
  EXPECT_EQ(s.Coefficients[1], 5);
  EXPECT_EQ(s.Coefficients[2], 7);
  EXPECT_EQ(s.CoefficientFixed[2], 1);
  EXPECT_EQ(s.Coefficients[3], 1.0);
  EXPECT_EQ(s.CoefficientFixed[3], 0);
  EXPECT_EQ(s.FitState, 1);
  EXPECT_EQ(s.CoefficientsMissing, 0);
}

TEST_F(EnterFunctionTest, FewerCoefficientsLeaveTheOthersAsTheyWere) {
  Define("A*X+B+C", {5, 7, 9});
  // Three moves reach the first "+" and four blanks overwrite "+B+C", leaving "A*X".
  pc.fe().Key("Right").Key("Right").Key("Right").Type("    ").Key("Enter");
  ASSERT_TRUE(Run());
  EXPECT_EQ(App().FormulaText, "A*X");
  EXPECT_EQ(App().CoefficientCount, 1);
  EXPECT_EQ(App().Coefficients[1], 5);
  EXPECT_EQ(App().Coefficients[2], 7);
  EXPECT_EQ(App().Coefficients[3], 9);
}

// A refused formula already writes its count; the coefficients that are new
// are those beyond the count before the command.
TEST_F(EnterFunctionTest, NewCoefficientsCountFromBeforeAnyRefusedAttempt) {
  // The 8 sits in slot 2, beyond the count of 1. B must end at 1.0; counting from the refused
  // "A*X+C" instead could let the 8 survive.
  Define("A*X", {5, 8});
  pc.fe().Type("A*X+C").Key("Enter").Type("z");
  pc.fe().Key("Right").Key("Right").Key("Right").Key("Right").Type("B").Key("Enter");
  ASSERT_TRUE(Run());
  EXPECT_EQ(App().FormulaText, "A*X+B");
  EXPECT_EQ(App().Coefficients[1], 5);
  EXPECT_EQ(App().Coefficients[2], 1.0);
}

TEST_F(EnterFunctionTest, AnEmptiedTextLeavesFUndefinedAndTheValuesUntouched) {
  const char* emptying[] = {"Del", "Ctrl+P"};
  for (const char* del : emptying) {
    // Defined again in each pass, because the pass before left the text empty, the count at 0 and
    // the flags set.
    Define("A*X+B", {5, 7});
    // Deleting leaves the cursor at column 1 while the text slides left, so five keys remove all
    // of "A*X+B".
    for (int i = 0; i < 5; ++i) pc.fe().Key(del);
    pc.fe().Key("Enter");
    ASSERT_TRUE(Run()) << del;
    const AppState& s = App();
    EXPECT_EQ(s.FormulaText, "") << del;
    EXPECT_EQ(s.FunctionMissing, 1) << del;
    EXPECT_EQ(s.CoefficientsMissing, 1) << del;
    EXPECT_EQ(s.CoefficientCount, 0) << del;
    EXPECT_EQ(s.Coefficients[1], 5) << del;
    EXPECT_EQ(s.Coefficients[2], 7) << del;
    EXPECT_EQ(s.FitState, 1) << del;
  }
}

TEST_F(EnterFunctionTest, BlanksOnlyCountAsAnEmptyText) {
  Define("A*X", {5});
  pc.fe().Type("   ").Key("Enter");
  ASSERT_TRUE(Run());
  EXPECT_EQ(App().FunctionMissing, 1);
  EXPECT_EQ(App().CoefficientCount, 0);
}

TEST_F(EnterFunctionTest, EscDoesNotCancel) {
  Define("A*X+B", {5, 7});
  // Esc ends the editing and keeps the typed text, so the new formula is compiled just as after
  // Enter.
  pc.fe().Type("B*X+A").Key("Esc");
  ASSERT_TRUE(Run());
  EXPECT_EQ(App().FormulaText, "B*X+A");
  EXPECT_EQ(App().FitState, 1);
}

TEST_F(EnterFunctionTest, InsertingInFrontOfAHundredCharactersGivesError12) {
  // 100 significant characters: A*X and 48 times +1, then one more 1.
  std::string hundred = "A*X";
  for (int i = 0; i < 48; ++i) hundred += "+1";
  hundred += "1";
  ASSERT_EQ(hundred.size(), 100u);
  Define(hundred, {2});

  // No Enter here: the script stops inside the editor, which now holds 101 characters but shows
  // 100.
  pc.fe().Key("Ins").Type("B");
  EXPECT_FALSE(Run());
  // The last character went out of sight.
  EXPECT_EQ(EditorRow(1), "B" + hundred.substr(0, 49));
  EXPECT_EQ(EditorRow(2), hundred.substr(49, 50));

  // The same insertion followed by Enter. The compiler gets all 101 characters, including the one
  // out of sight, and refuses them.
  pc.fe().Key("Ins").Type("B").Key("Enter");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(22), "    Erreur 12 a la compilation");
  EXPECT_EQ(Line(23), "La chaine est trop grande (plus de 100 caracteres)");

  // Back in the editor on all 101 characters; removing the B compiles.
  Define(hundred, {2});
  // The "z" leaves the error screen. The cursor is then back on the inserted B, so one Del
  // restores the 100 characters.
  pc.fe().Key("Ins").Type("B").Key("Enter").Type("z").Key("Del").Key("Enter");
  ASSERT_TRUE(Run());
  EXPECT_EQ(App().FormulaText, hundred);
  EXPECT_EQ(App().CoefficientCount, 1);
}

}  // namespace
}  // namespace korvelan
