/*
 * Drives the field-editing routines from a scripted keyboard and checks what they return and what
 * they leave on the screen. Keys are queued on the headless front-end first, then RunScript runs
 * ReadLine, ReadReal or ReadInteger against them. RunScript gives true when the edit ended by
 * itself and false when the script ran out with the edit still open, which is how the display is
 * examined in mid-edit. Text, error code, screen rows and cursor are then compared with the
 * expected ones.
 */
#include "ui/FieldInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "platform/Real6.h"

namespace korvelan {
namespace {

// Runs ReadLine on `text` at the cursor with the script given so far; the
// script must end the edit.
std::string Edit(std::string text) {
  // Starts at -1 so that the check for 0 proves ReadLine stored a result.
  int16_t error = -1;
  EXPECT_TRUE(RunScript([&] { ReadLine(text, error); })) << "the edit did not end";
  EXPECT_EQ(error, 0);
  return text;
}

// Rows count from 1, as in GotoXY, and the expected strings carry no trailing blanks.
std::string Line(int row) {
  return ScreenLine(textScreen(), row);
}

class FieldInputTest : public ::testing::Test {
 protected:
  // Lives for one test, so several edits in the same test share its screen and cursor position.
  HeadlessPc pc;
};

// One machine per case: each table test makes its own.
TEST(FieldInput, EditingKeys) {
  const struct {
    const char* name;
    const char* initial;
    std::vector<std::string> keys;  // a key name, or text after "="
    const char* result;
  } cases[] = {
      {"enter at once", "SIN(X)", {}, "SIN(X)"},
      {"overwrite", "SIN(X)", {"=A"}, "AIN(X)"},
      {"insert", "SIN(X)", {"Ins", "=AB"}, "ABSIN(X)"},
      {"tab toggles insert", "SIN(X)", {"Tab", "=A", "Tab", "=B"}, "ABIN(X)"},
      {"backspace at 1", "SIN(X)", {"Backspace", "=Z"}, "ZIN(X)"},
      {"backspace", "SIN(X)", {"Right", "Right", "Backspace"}, "SN(X)"},
      {"delete", "SIN(X)", {"Del", "Del"}, "N(X)"},
      {"ctrl+p is delete", "SIN(X)", {"Ctrl+P"}, "IN(X)"},
      {"left stops at 1", "SIN(X)", {"Left", "Left", "=C"}, "CIN(X)"},
      {"right and left", "SIN(X)", {"Right", "Right", "Right", "Left", "=*"}, "SI*(X)"},
      {"ctrl+d and ctrl+s", "ABC", {"Ctrl+D", "Ctrl+D", "Ctrl+S", "=x"}, "AxC"},
      {"tilde refused", "", {"=A~B"}, "AB"},
      {"accents refused", "", {"=é1ç"}, "1"},
      {"function key ignored", "", {"F3", "Up", "Esc", "=1"}, "1"},
      {"trailing blanks removed", "", {"=AB   "}, "AB"},
      {"leading blanks kept", "", {"=  AB"}, "  AB"},
      {"only blanks", "XY", {"Del", "Del", "=  "}, ""},
      {"typed past the old text", "AB", {"=ABCDE"}, "ABCDE"},
      {"ctrl+z ends", "SIN(X)", {"=Q", "Ctrl+Z", "=never"}, "QIN(X)"},
  };
  for (const auto& c : cases) {
    HeadlessPc pc;
    for (const std::string& k : c.keys) {
      if (k[0] == '=')
        pc.fe().Type(k.substr(1));
      else
        pc.fe().Key(k);
    }
    // Ctrl+Z ends the edit itself and the text after it must stay unread; the other cases need
    // Enter or the edit would never finish.
    if (std::string(c.name) != "ctrl+z ends") pc.fe().Key("Enter");
    EXPECT_EQ(Edit(c.initial), c.result) << c.name;
  }
}

TEST_F(FieldInputTest, RightStopsAtPositionHundred) {
  // From position 1, 99 moves reach position 100 and the other 21 have no effect, so the X follows
  // 99 blanks.
  for (int i = 0; i < 120; ++i) pc.fe().Key("Right");
  pc.fe().Type("X").Key("Enter");
  EXPECT_EQ(Edit(""), std::string(99, ' ') + "X");
}

TEST_F(FieldInputTest, OverwriteAfterTheEndStoresNothing) {
  // The field is the text and 100 blanks: from there on nothing is stored.
  pc.fe().Type(std::string(105, 'A')).Key("Enter");
  EXPECT_EQ(Edit(""), std::string(100, 'A'));
}

TEST_F(FieldInputTest, TextNeverGrowsBeyond255) {
  // Inserting 100 characters before 200 would make 300; the limit of 255 pushes the last 45 off
  // the end, leaving 155 of the old ones.
  pc.fe().Key("Ins").Type(std::string(100, 'B')).Key("Enter");
  const std::string result = Edit(std::string(200, 'a'));
  EXPECT_EQ(result, std::string(100, 'B') + std::string(155, 'a'));

  // Here the initial text is itself over the limit, and the typed text overwrites it from the
  // start.
  pc.fe().Type(std::string(300, 'C')).Key("Enter");
  EXPECT_EQ(Edit(std::string(300, 'x')), std::string(255, 'C'));

  // Insert mode with the cursor far past the end, then the deleting keys.
  pc.fe().Type(std::string(260, 'D')).Key("Ins").Type("EF").Key("Backspace").Key("Del");
  pc.fe().Key("Enter");
  // Only the first 100 D's were stored; at a cursor that far out, neither the inserted letters nor
  // the deleting keys change them.
  EXPECT_EQ(Edit(""), std::string(100, 'D'));
}

TEST_F(FieldInputTest, ShowsTheTextAtTheAnchorAndPlacesTheCursor) {
  crt().GotoXY(5, 3);
  pc.fe().Type("AB");
  std::string text = "SIN(X)";
  int16_t error = 0;
  // No Enter is queued, so the edit is still open and the screen shows the field as the user would
  // see it.
  EXPECT_FALSE(RunScript([&] { ReadLine(text, error); }));
  EXPECT_EQ(Line(3), "    ABN(X)");
  // Anchor column 5 plus the two characters typed.
  EXPECT_EQ(crt().WhereX(), 7);
  EXPECT_EQ(crt().WhereY(), 3);
}

TEST_F(FieldInputTest, CursorWrapsToTheNextRow) {
  crt().GotoXY(70, 2);
  pc.fe().Type(std::string(15, 'W'));
  std::string text;
  int16_t error = 0;
  EXPECT_FALSE(RunScript([&] { ReadLine(text, error); }));
  // Columns 70 to 80 take 11 of the 15 letters; the other four go to row 3 and leave the cursor in
  // column 5.
  EXPECT_EQ(Line(2), std::string(69, ' ') + std::string(11, 'W'));
  EXPECT_EQ(Line(3), "WWWW");
  EXPECT_EQ(crt().WhereX(), 5);
  EXPECT_EQ(crt().WhereY(), 3);
}

TEST_F(FieldInputTest, FinalTextWrittenAgainWithALineBreak) {
  crt().GotoXY(10, 5);
  pc.fe().Type("12  ").Key("Enter");
  EXPECT_EQ(Edit(""), "12");
  EXPECT_EQ(Line(5), "         12");
  EXPECT_EQ(crt().WhereX(), 1);
  EXPECT_EQ(crt().WhereY(), 6);
}

TEST_F(FieldInputTest, NearTheBottomTheFieldMovesUpWithTheScreen) {
  // A marker whose final row tells how far the screen scrolled.
  crt().GotoXY(1, 20);
  crt().Write("marque");
  crt().GotoXY(1, 25);
  pc.fe().Type("1234").Key("Enter");
  EXPECT_EQ(Edit(""), "1234");
  // Two rows of field and a line break from row 25: two rows scrolled, once.
  EXPECT_EQ(Line(18), "marque");
  EXPECT_EQ(Line(23), "1234");
}

TEST_F(FieldInputTest, ALongFieldNearTheBottomDoesNotDrift) {
  crt().GotoXY(1, 20);
  crt().Write("marque");
  // The 100 cells take 6 on this row, 80 on the next and 14 on a third.
  crt().GotoXY(75, 24);  // three rows of field from here
  pc.fe().Type("ABCDEFGH").Key("Enter");
  EXPECT_EQ(Edit(""), "ABCDEFGH");
  EXPECT_EQ(Line(18), "marque");
  // The anchor row moves up with the marker, from 24 to 22, and keeps its column, so six letters
  // fit before the wrap.
  EXPECT_EQ(Line(22), std::string(74, ' ') + "ABCDEF");
  EXPECT_EQ(Line(23), "GH");
}

TEST_F(FieldInputTest, EditCursorFollowsTheMode) {
  pc.fe().Key("Ins");
  std::string text;
  int16_t error = 0;
  EXPECT_FALSE(RunScript([&] { ReadLine(text, error); }));
  EXPECT_EQ(textScreen().CursorStart(), 0);
  EXPECT_EQ(textScreen().CursorEnd(), 15);

  // The two presses of Ins cancel each other.
  pc.fe().Key("Ins").Key("Ins").Key("Enter");
  EXPECT_EQ(Edit(""), "");
  EXPECT_EQ(textScreen().CursorStart(), 15);
  EXPECT_EQ(textScreen().CursorEnd(), 15);
}

// The value is what the variable must hold afterwards: a refused entry gives 0 with error 1, while
// a blank one leaves the starting 3.5.
struct RealInputCase {
  const char* typed;
  double value;
  int16_t error;
};

TEST(FieldInput, ReadReal) {
  // A decimal point needs digits on both sides and an E needs an exponent. 1E39 is refused
  // although a double could hold it.
  const RealInputCase cases[] = {
      {"", 3.5, 0},  // nothing typed keeps the value
      {"   ", 3.5, 0},
      {"12.5", 12.5, 0},
      {" -1.5E3", -1500, 0},
      {"+7", 7, 0},
      {"0.1", RoundToReal6(0.1), 0},
      {"12,5", 0, 1},
      {".5", 0, 1},
      {"5.", 0, 1},
      {"2E", 0, 1},
      {"1E39", 0, 1},
  };
  for (const RealInputCase& c : cases) {
    HeadlessPc pc;
    pc.fe().Type(c.typed).Key("Enter");
    double value = 3.5;
    int16_t error = -1;
    EXPECT_TRUE(RunScript([&] { ReadReal(value, error); }));
    // Exact comparison works because the expected 0.1 goes through RoundToReal6 as well.
    EXPECT_EQ(value, c.value) << '"' << c.typed << '"';
    EXPECT_EQ(error, c.error) << '"' << c.typed << '"';
  }
}

TEST(FieldInput, ReadInteger) {
  // A $ introduces hexadecimal, whose 16 bits are taken as they are, so $FFFF is -1; decimal 40000
  // is above 32767 and is refused.
  const struct {
    const char* typed;
    int16_t value;
    int16_t error;
  } cases[] = {
      {"", 25, 0},         {"  ", 25, 0},   {"+7", 7, 0},  {" -12", -12, 0}, {"$FFFF", -1, 0},
      {"32767", 32767, 0}, {"40000", 0, 1}, {"1.5", 0, 1}, {"12a", 0, 1},
  };
  for (const auto& c : cases) {
    HeadlessPc pc;
    pc.fe().Type(c.typed).Key("Enter");
    int16_t value = 25;
    int16_t error = -1;
    EXPECT_TRUE(RunScript([&] { ReadInteger(value, error); }));
    EXPECT_EQ(value, c.value) << '"' << c.typed << '"';
    EXPECT_EQ(error, c.error) << '"' << c.typed << '"';
  }
}

TEST_F(FieldInputTest, NumberFieldStartsEmpty) {
  crt().GotoXY(1, 4);
  pc.fe().Type("8").Key("Enter");
  // If the old value were offered for editing, typing 8 over it would give 823.25 instead of 8.
  double value = 123.25;
  int16_t error = -1;
  EXPECT_TRUE(RunScript([&] { ReadReal(value, error); }));
  EXPECT_EQ(value, 8);
  EXPECT_EQ(Line(4), "8");
}

}  // namespace
}  // namespace korvelan
