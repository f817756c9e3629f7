// The formula editor: its editing rules one key at a time, and the editor on
// the screen with the keyboard and the mouse, with a golden screen dump.

#include "editors/FormulaEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editors/FormulaEditorState.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {
namespace {

// ---- Editing rules -------------------------------------------------------

std::string Digits(int count) {
  // Each digit tells its position: position p holds (p - 1) % 10, so the fiftieth character is 9.
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

// Two rows of 50 give 100 shown positions, and padding goes one further, to 101. Result() drops
// the trailing blanks again, so the padding does not reach the caller.
TEST(FormulaEditState, StartsPaddedToOnePastTheShownPositionsInOverwriteMode) {
  FormulaEditState edit("A*X");
  EXPECT_EQ(edit.text.size(), 101u);
  EXPECT_EQ(edit.row, 1);
  EXPECT_EQ(edit.column, 1);
  EXPECT_FALSE(edit.insert_mode);
  EXPECT_EQ(edit.RowText(1), "A*X" + std::string(47, ' '));
  EXPECT_EQ(edit.RowText(2), std::string(50, ' '));
  EXPECT_EQ(edit.Result(), "A*X");

  // A longer text is kept whole, a text beyond 255 characters is cut.
  EXPECT_EQ(FormulaEditState(Digits(140)).text, Digits(140));
  EXPECT_EQ(FormulaEditState(Digits(300)).text.size(), 255u);
}

// A starting position, the key codes applied in order, and the position expected at the end.
struct KeyCase {
  const char* name;
  int start_row, start_column;
  std::vector<uint8_t> keys;
  int row, column;
};

TEST(FormulaEditState, CursorMovesOverTheHundredShownPositions) {
  using namespace keycode;
  const KeyCase cases[] = {
      {"left at 1,1 stays", 1, 1, {kLeft}, 1, 1},
      {"left at 2,1 goes to 1,50", 2, 1, {kLeft}, 1, 50},
      {"right at 1,50 goes to 2,1", 1, 50, {kRight}, 2, 1},
      {"right at 2,50 stays", 2, 50, {kRight}, 2, 50},
      {"down keeps the column", 1, 17, {kDown}, 2, 17},
      {"down on row 2 stays", 2, 17, {kDown}, 2, 17},
      {"up keeps the column", 2, 33, {kUp}, 1, 33},
      {"up on row 1 stays", 1, 33, {kUp}, 1, 33},
      {"ctrl-s and ctrl-d", 1, 10, {0x13, 0x13, 0x04}, 1, 9},
      {"ctrl-e and ctrl-x", 1, 10, {0x05, 0x18, 0x05}, 2, 10},
      {"typing at 1,50 goes on at 2,1", 1, 50, {'Z'}, 2, 1},
      {"typing at 2,50 stays there", 2, 50, {'Z', 'Z'}, 2, 50},
      {"backspace at 1,1 stays", 1, 1, {kBackspace}, 1, 1},
      {"backspace at 2,1 goes to 1,50", 2, 1, {kBackspace}, 1, 50},
      {"plain code 8 is backspace", 1, 5, {0x08}, 1, 4},
      {"delete stays", 1, 5, {kDelete}, 1, 5},
      {"function keys do nothing", 1, 5, {kF1, kHome, kEnd, kPgUp, 0}, 1, 5},
  };
  for (const KeyCase& c : cases) {
    FormulaEditState edit(Digits(100));
    edit.MoveTo(c.start_row, c.start_column);
    // Apply returns true only when a key ends the editing, which none of these keys does, not even
    // the ones without effect.
    for (uint8_t k : c.keys) EXPECT_FALSE(edit.Apply(k)) << c.name;
    EXPECT_EQ(edit.row, c.row) << c.name;
    EXPECT_EQ(edit.column, c.column) << c.name;
  }
}

// Rows run from 1 to 2 and columns from 1 to 50. Each bad cell is one step outside a limit, and
// the cursor must stay where the valid move put it.
TEST(FormulaEditState, MoveToIgnoresCellsOutsideTheTextRows) {
  FormulaEditState edit("X");
  edit.MoveTo(2, 7);
  for (auto [r, c] : {std::pair{0, 5}, {3, 5}, {1, 0}, {1, 51}}) edit.MoveTo(r, c);
  EXPECT_EQ(edit.row, 2);
  EXPECT_EQ(edit.column, 7);
  // Position counts through both rows from 1: 50 for the first row plus 7.
  EXPECT_EQ(edit.Position(), 57);
}

struct TextCase {
  const char* name;
  const char* initial;
  std::vector<uint8_t> keys;
  const char* result;
};

// Keys start at column 1 in overwrite mode. In "tab toggles back", B is inserted to give "BA*X",
// the second tab returns to overwriting, and C replaces the A: "BC*X". In "backspace", two moves
// reach column 3 and the "*" to the left goes.
TEST(FormulaEditState, KeysChangeTheText) {
  using namespace keycode;
  const TextCase cases[] = {
      {"overwrite", "A*X+B", {'C'}, "C*X+B"},
      {"insert", "A*X+B", {kInsert, 'C', '+'}, "C+A*X+B"},
      {"ctrl-v is insert", "A*X", {0x16, 'B'}, "BA*X"},
      {"tab toggles back", "A*X", {kTab, 'B', kTab, 'C'}, "BC*X"},
      {"backspace", "A*X+B", {kRight, kRight, kBackspace}, "AX+B"},
      {"backspace at 1 does nothing", "A*X", {kBackspace}, "A*X"},
      {"delete", "A*X+B", {kDelete, kDelete}, "X+B"},
      {"ctrl-p is delete", "A*X", {0x10}, "*X"},
      {"typed past the text", "A", {kRight, kRight, 'X'}, "A X"},
      {"trailing blanks removed", "", {'X', ' ', ' '}, "X"},
      {"all deleted", "A*X", {kDelete, kDelete, kDelete}, ""},
      {"tilde and accents refused", "", {'~', 0x82, 0x7E, 'X', 0x1F}, "X"},
      {"lower case kept", "", {'a', '*', 'x'}, "a*x"},
  };
  for (const TextCase& c : cases) {
    FormulaEditState edit(c.initial);
    for (uint8_t k : c.keys) edit.Apply(k);
    EXPECT_EQ(edit.Result(), c.result) << c.name;
  }
}

TEST(FormulaEditState, EnterEscAndCtrlZEndTheEditingOnly) {
  for (uint8_t end_key : {keycode::kEnter, keycode::kEsc, uint8_t{0x1A}}) {
    FormulaEditState edit("A*X");
    EXPECT_FALSE(edit.Apply('B'));
    // The cast to int makes a failure print the key's number; a uint8_t would be printed as a
    // character.
    EXPECT_TRUE(edit.Apply(end_key)) << int{end_key};
    EXPECT_EQ(edit.Result(), "B*X");
  }
}

TEST(FormulaEditState, BackspaceAtRowTwoColumnOneDeletesTheFiftiethCharacter) {
  FormulaEditState edit(Digits(60));
  edit.MoveTo(2, 1);
  edit.Apply(keycode::kBackspace);
  // Row 2, column 1 is position 51, so position 50 is removed: 49 digits stay and the text goes on
  // from index 50.
  EXPECT_EQ(edit.Result(), Digits(49) + Digits(60).substr(50));
  EXPECT_EQ(edit.row, 1);
  EXPECT_EQ(edit.column, 50);
  EXPECT_EQ(edit.text.size(), 101u);  // a blank came in at the end
}

TEST(FormulaEditState, InsertPushesCharactersOutOfSightButKeepsThem) {
  const std::string full = Digits(100);
  FormulaEditState edit(full);
  edit.Apply(keycode::kInsert);
  edit.Apply('A');
  EXPECT_EQ(edit.RowText(1), "A" + full.substr(0, 49));
  EXPECT_EQ(edit.RowText(2), full.substr(49, 50));  // the hundredth is out of sight
  // The text holds 101 characters. Result() returns what the two rows cannot show, so a caller may
  // receive more than 100.
  EXPECT_EQ(edit.Result(), "A" + full);
}

TEST(FormulaEditState, InsertNeverGrowsTheTextBeyond255Characters) {
  FormulaEditState edit(Digits(255));
  edit.Apply(keycode::kInsert);
  for (int i = 0; i < 20; ++i) edit.Apply('Q');
  EXPECT_EQ(edit.text.size(), 255u);
  // At the limit each inserted character pushes out the last one: after 20 of them, 255 - 20 = 235
  // of the digits remain.
  EXPECT_EQ(edit.Result(), std::string(20, 'Q') + Digits(235));

  // Blanks typed in front push the padding out first.
  FormulaEditState padded("A*X");
  padded.Apply(keycode::kInsert);
  // Far more keys than positions: the cursor must stop at row 2, column 50 and the length must
  // stay within 255.
  for (int i = 0; i < 300; ++i) padded.Apply('1');
  EXPECT_LE(padded.text.size(), 255u);
  EXPECT_EQ(padded.row, 2);
  EXPECT_EQ(padded.column, 50);
}

// ---- The editor on the screen --------------------------------------------

std::string Line(int row) {
  return ScreenLine(textScreen(), row);
}

// Runs the editor on `text` with the script given so far; the script must
// end the editing.
std::string RunEditor(std::string text) {
  // FormulaEditor changes the string it is given, so the by-value parameter serves as the working
  // copy and is returned as the result.
  EXPECT_TRUE(RunScript([&] { FormulaEditor(text); })) << "the editing did not end";
  return text;
}

class FormulaEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    // A known attribute to start from: later tests expect to find 0x0F again after the editor has
    // ended and in the blanks it leaves.
    crt().SetTextAttr(0x0F);
  }
  HeadlessPc pc;
};

TEST_F(FormulaEditorTest, TheScreenWithoutAMouseHasNoButton) {
  // With no key queued, the editor draws its screen and waits. RunScript returns false and the
  // screen stays as drawn for the checks.
  EXPECT_FALSE(RunScript([] {
    std::string text = "A*X+B";
    FormulaEditor(text);
  }));
  EXPECT_EQ(Line(1), "                          MODIFICATION DE LA FONCTION");
  EXPECT_EQ(Line(4), "            █A*X+B" + std::string(45, ' ') + "█");
  EXPECT_EQ(Line(5), "            █" + std::string(50, ' ') + "█");
  EXPECT_EQ(Line(16), "");
  EXPECT_EQ(Line(20), "                   SURIMPRESSION");
  // The cursor is a full block on row 1, column 1 of the text.
  EXPECT_EQ(textScreen().CursorRow(), 3);
  EXPECT_EQ(textScreen().CursorColumn(), 13);
  EXPECT_EQ(textScreen().CursorStart(), 0);
  EXPECT_EQ(textScreen().CursorEnd(), 15);
}

TEST_F(FormulaEditorTest, EditsAndLeavesAClearedScreenAndTheLineCursor) {
  // Two moves reach the X, and "2*" is inserted before it. The blanks at the end of the input are
  // gone from the result.
  pc.fe().Key("Right").Key("Right").Key("Ins").Type("2*").Key("Enter");
  EXPECT_EQ(RunEditor("A*X   "), "A*2*X");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Line(row), "") << row;
  EXPECT_EQ(textScreen().CursorStart(), 15);
  EXPECT_EQ(textScreen().CursorEnd(), 15);
  EXPECT_EQ(crt().TextAttr(), 0x0F);
}

TEST_F(FormulaEditorTest, TheModeLineFollowsInsertAndOverwrite) {
  pc.fe().Key("Ins");
  EXPECT_FALSE(RunScript([] {
    std::string text;
    FormulaEditor(text);
  }));
  EXPECT_EQ(Line(20), "                     INSERTION");
  // SURIMPRESSION starts at this cell and INSERTION two cells later, so a blank here shows that
  // the longer word was erased and not just written over.
  EXPECT_EQ(textScreen().Char(19, 19), ' ');
  EXPECT_EQ(textScreen().Attr(19, 19), 0x0F);
}

// One machine per case, so that what a case leaves in its script stays there.
TEST(FormulaEditor, EscAndCtrlZEndLikeEnterAndKeepTheText) {
  for (const char* end_key : {"Esc", "Ctrl+Z"}) {
    HeadlessPc pc;
    pc.fe().Type("X*A").Key(end_key).Type("lost");
    EXPECT_EQ(RunEditor("B"), "X*A") << end_key;
    // "lost" must still be queued: the editor stopped at the end key and read nothing after it.
    EXPECT_FALSE(pc.fe().ScriptEmpty()) << end_key;
  }
}

TEST_F(FormulaEditorTest, BackspaceAtRowTwoColumnOneJoinsTheRows) {
  const std::string text = Digits(50) + "+X";
  // Down goes to row 2, column 1. Backspace then removes the 9 at position 50, so "+" moves up to
  // the end of row 1 and X becomes the first character of row 2.
  pc.fe().Key("Down").Key("Backspace");
  EXPECT_FALSE(RunScript([&] {
    std::string t = text;
    FormulaEditor(t);
  }));
  EXPECT_EQ(Line(4), "            █" + Digits(49) + "+█");
  EXPECT_EQ(Line(5), "            █X" + std::string(49, ' ') + "█");
  EXPECT_EQ(textScreen().CursorRow(), 3);
  EXPECT_EQ(textScreen().CursorColumn(), 62);  // column 50 of the text
}

TEST_F(FormulaEditorTest, ALoadedControlCharacterShowsAsItsGlyph) {
  std::string text = "A\x07X";
  EXPECT_FALSE(RunScript([&] { FormulaEditor(text); }));
  // Character 7 is the bell on a terminal. It must go into the screen cell as a glyph and make no
  // sound.
  EXPECT_EQ(pc.fe().Bells(), 0);
  EXPECT_EQ(textScreen().Char(3, 14), 0x07);
  EXPECT_EQ(textScreen().Char(3, 15), 'X');
}

class FormulaEditorMouseTest : public FormulaEditorTest {
 protected:
  void SetUp() override {
    FormulaEditorTest::SetUp();
    // Set after the base SetUp, which resets the program state, and before any editor runs.
    pc.fe().SetMousePresent(true);
  }
};

TEST(FormulaEditorMouse, TheFinButtonEndsLikeEnter) {
  // The two end columns of the button. Columns 36 and 42, just outside it, are tried in the test
  // of clicks that do nothing.
  for (int column : {37, 41}) {
    // This test has no fixture to reset the state, so it does so itself before each machine is
    // made.
    ResetAppState();
    HeadlessPc pc;
    pc.fe().SetMousePresent(true);
    pc.fe().Type("B").ClickCell(column, 16, 1).Type("lost");
    EXPECT_EQ(RunEditor("A*X"), "B*X") << column;
    EXPECT_TRUE(App().MousePresent);
    EXPECT_FALSE(pc.fe().ScriptEmpty()) << column;
  }
}

TEST_F(FormulaEditorMouseTest, TheRightButtonAnywhereEndsLikeEnter) {
  pc.fe().Type("B").ClickCell(70, 23, 2);
  EXPECT_EQ(RunEditor("A*X"), "B*X");
}

TEST_F(FormulaEditorMouseTest, ALeftClickBesideTheButtonOrTheTextDoesNothing) {
  // Cells one step outside each area: 36 and 42 beside the button, 13 and 64 on the frame around
  // text columns 14 to 63. The B typed afterwards still lands at column 1.
  pc.fe().ClickCell(36, 16, 1).ClickCell(42, 16, 1).ClickCell(13, 4, 1).ClickCell(64, 5, 1);
  pc.fe().Type("B").Key("Enter");
  EXPECT_EQ(RunEditor("A*X"), "B*X");
}

TEST_F(FormulaEditorMouseTest, ALeftClickOnATextRowMovesTheCursorThere) {
  // Column 3 of row 1, then column 1 of row 2.
  pc.fe().ClickCell(16, 4, 1).Type("*").ClickCell(14, 5, 1).Type("Q").Key("Enter");
  EXPECT_EQ(RunEditor("A*X+B"), "A**+B" + std::string(45, ' ') + "Q");
}

TEST_F(FormulaEditorMouseTest, AKeyWaitingWinsOverTheButton) {
  // The C arrives while the button is held on Fin. Had the button been served first, the result
  // would be "B*X".
  pc.fe().Type("B").MouseCell(39, 16).Press(1).Burst("C").Release(1).Key("Enter");
  EXPECT_EQ(RunEditor("A*X"), "BCX");
}

// ---- Golden screen -------------------------------------------------------

std::string ReadGolden(const std::string& name) {
  // A golden file that cannot be opened reads as an empty string, so the comparison fails and
  // prints the actual screen.
  std::ifstream in(std::string(KORVELAN_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// KORVELAN_UPDATE_GOLDEN=1 writes the golden files from the current screen.
void CompareWithGolden(const std::string& name, const std::string& actual) {
  // Only the presence of the variable counts, whatever its value. In this mode nothing is
  // compared, so the run says nothing about the screen being right.
  if (std::getenv("KORVELAN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(std::string(KORVELAN_GOLDEN_DIR) + "/" + name, std::ios::binary) << actual;
    return;
  }
  const std::string expected = ReadGolden(name);
  EXPECT_EQ(actual, expected) << "expected:\n" << expected << "\nactual:\n" << actual;
}

TEST_F(FormulaEditorMouseTest, TheEditorScreenMatchesTheGoldenDump) {
  pc.fe().Key("Ins").Type("1+");
  EXPECT_FALSE(RunScript([] {
    // 64 characters, 66 with the inserted "1+", so the dump covers a full first row and 16
    // characters on the second.
    std::string text = "A*EXP(-B*X)+C+" + Digits(46) + "*D*X";
    FormulaEditor(text);
  }));
  CompareWithGolden("formula_editor.txt", DumpScreen(textScreen()));
  // Colours are compared in a dump of their own, as a wrong attribute does not show in the
  // characters.
  CompareWithGolden("formula_editor.attr", DumpAttributes(textScreen()));
}

}  // namespace
}  // namespace korvelan
