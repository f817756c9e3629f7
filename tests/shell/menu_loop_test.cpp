// The menu loop on a headless PC: opening, moving, closing, choosing with
// keys and mouse, the refusals of an empty state, and the golden main screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/headless/Headless.h"
#include "platform/Cp437.h"
#include "shell/Menu.h"
#include "shell/MenuLoop.h"
#include "shell/MenuModel.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "ui/Feedback.h"
#include "ui/Input.h"

namespace korvelan {
namespace {

// Keys that choose `code` starting from the bar with FICHIERS current.
void ScriptChoice(HeadlessFrontend& fe, int code) {
  // A code is menu * 100 + item. A submenu is reached by first choosing its parent, so 702 becomes
  // the keys of 204 (Enter, Right, three Downs, Enter) followed by one Down and Enter. The parents
  // are in menu 2, so the recursion goes one level deep.
  int menu = code / 100;
  const int item = code % 100;
  if (menu == 6 || menu == 7) {
    ScriptChoice(fe, menu == 6 ? 206 : 204);
  } else {
    fe.Key("Enter");  // opens FICHIERS
    for (int m = 1; m < menu; ++m) fe.Key("Right");
  }
  // Counting from 1 relies on a newly opened menu having its first item highlighted.
  for (int i = 1; i < item; ++i) fe.Key("Down");
  fe.Key("Enter");
}

// The highlighted item of a menu on screen (0 none, -1 several).
int HighlightedItem(int menu) {
  const MenuDef& m = TheMenuBar()[menu];
  // Attr takes zero-based cells while TopRow is a one-based row: item 1 of a menu with TopRow 2 is
  // on zero-based row 2, just below the frame. A second match turns found into -1, and it stays -1
  // after that because -1 also counts as true.
  int found = 0;
  for (int i = 1; i <= m.ItemCount; ++i)
    if (textScreen().Attr(m.TopRow + i - 1, m.LeftColumn + 1) == 0x70) found = found ? -1 : i;
  return found;
}

// True when the menu's frame corner is on screen.
bool MenuShown(int menu) {
  const MenuDef& m = TheMenuBar()[menu];
  return textScreen().Char(m.TopRow - 1, m.LeftColumn) == 0xC9;
}

bool NoMenuShown() {
  for (int m = 1; m <= kMenuCount; ++m)
    if (MenuShown(m)) return false;
  return true;
}

// Runs the menu until the script runs out; true when it ended by itself.
bool RunMenuLoop() {
  return RunScript([] { MainLoop(); });
}

// State is reset once per test, not per Run. Each Run starts again at the bar with FICHIERS
// current, but settings in App() and the count of bells carry over from one Run to the next within
// a test.
class MenuLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }

  void WithMouse() {
    // The mouse has to be present before detection runs, so tests call this ahead of Run.
    pc.fe().SetMousePresent(true);
    DetectMouse();
  }
  bool Run() { return RunMenuLoop(); }
  // The qualified name is needed because this member hides the free function of the same name.
  void ScriptChoice(int code) { korvelan::ScriptChoice(pc.fe(), code); }
  // Rows are one-based here, unlike the zero-based Char and Attr of the screen. The text comes
  // back as UTF-8 without its trailing blanks, so an empty row compares equal to "".
  std::string Line(int row) { return ScreenLine(textScreen(), row); }

  HeadlessPc pc;
};

TEST_F(MenuLoopTest, AtStartNoMenuIsOpenAndEscAtTheBarDoesNothing) {
  pc.fe().Key("Esc");
  EXPECT_FALSE(Run());
  EXPECT_TRUE(NoMenuShown());
  EXPECT_EQ(Line(1), "    FICHIERS    APPROXIMATION    EQUA. DIFF.  CALCULS SUR F   INSTALLATION");
  EXPECT_TRUE(pc.fe().ScriptEmpty());
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST(MenuLoopCases, TheFirstKeyOfAnyKindOpensFichiersOnItsFirstItem) {
  // Each entry holds the bytes of one key press, either a single byte or a zero followed by a
  // second byte. The key only opens the menu and is not acted on further, so the highlight stays
  // on item 1.
  const std::vector<std::vector<uint8_t>> first_keys = {{'x'},     {13},  {0, 0x50}, {0, 0x3D},
                                                        {0, 0x4D}, {' '}, {0}};
  for (const auto& key : first_keys) {
    HeadlessPc pc;
    ResetAppState();
    pc.fe().Bytes(key);
    EXPECT_FALSE(RunMenuLoop());
    EXPECT_TRUE(MenuShown(1)) << int(key.back());
    EXPECT_EQ(HighlightedItem(1), 1) << int(key.back());
    EXPECT_EQ(textScreen().Attr(0, 1), 0x07);  // title highlight from column 2
    EXPECT_EQ(textScreen().Attr(0, 0), 0x70);
  }
}

TEST_F(MenuLoopTest, UpAndDownWrapAroundTheItems) {
  pc.fe().Key("Enter").Key("Up");
  Run();
  EXPECT_EQ(HighlightedItem(1), 9);
  EXPECT_EQ(Cp437ToUtf8(TheMenuBar()[1].ItemText[9]).substr(0, 10), "          ");
  // Item 9 is on line TopRow + 9 = 11.
  EXPECT_NE(Line(11).find("FIN DE KORVELAN"), std::string::npos);
  pc.fe().Key("Enter").Key("Up").Key("Down");
  Run();
  EXPECT_EQ(HighlightedItem(1), 1);
}

TEST_F(MenuLoopTest, LeftAndRightMoveBetweenBarMenusWithWrap) {
  // The wrap covers the five bar menus only; menus 6 and 7 are submenus and are not reached by
  // Left or Right.
  pc.fe().Key("Enter").Key("Left");
  Run();
  EXPECT_TRUE(MenuShown(5));
  EXPECT_FALSE(MenuShown(1));
  EXPECT_EQ(HighlightedItem(5), 1);
  EXPECT_EQ(MenuRun().CurrentBarMenu, 5);
  pc.fe().Key("Enter").Key("Left").Key("Right");
  Run();
  EXPECT_TRUE(MenuShown(1));
  EXPECT_FALSE(MenuShown(5));
  pc.fe().Key("Enter").Key("Right").Key("Right");
  Run();
  EXPECT_TRUE(MenuShown(3));
}

TEST_F(MenuLoopTest, LeftAndRightDoNothingInsideASubmenu) {
  ScriptChoice(204);
  // The final Down shows that the submenu still takes keys after ignoring Left and Right.
  pc.fe().Key("Left").Key("Right").Key("Down");
  Run();
  EXPECT_TRUE(MenuShown(7));
  EXPECT_EQ(HighlightedItem(7), 2);
  EXPECT_EQ(MenuRun().OpenDepth, 1);
}

TEST_F(MenuLoopTest, EscFromTheMethodSubmenuReturnsToItsParentItem) {
  ScriptChoice(204);
  Run();
  EXPECT_TRUE(MenuShown(7));
  EXPECT_EQ(HighlightedItem(7), 1);
  EXPECT_NE(Line(7).find("Moindres Carrés"), std::string::npos);

  ScriptChoice(204);
  pc.fe().Key("Esc");
  Run();
  EXPECT_FALSE(MenuShown(7));
  EXPECT_TRUE(MenuShown(2));
  // The highlight comes back to item 4 because the submenu's parent code is 204, not to the first
  // item as on a fresh opening.
  EXPECT_EQ(HighlightedItem(2), 4);
  EXPECT_EQ(MenuRun().OpenDepth, 0);
  EXPECT_EQ(MenuRun().CurrentMenuCode, 204);
  // A second Esc closes APPROXIMATION: back to the bar.
  ScriptChoice(204);
  pc.fe().Key("Esc").Key("Esc");
  Run();
  EXPECT_TRUE(NoMenuShown());
}

TEST(MenuLoopCases, AnEmptyStateRefusesCommandsThatNeedDataWithABeepOnly) {
  // The two lists together hold each command item except 109, which would end the loop instead of
  // returning to the menu.
  const int refused[] = {102, 103, 105, 107, 108, 202, 205, 207, 401,
                         402, 403, 404, 601, 602, 603, 701, 702};
  const int allowed[] = {101, 104, 106, 201, 203, 301, 302, 303, 501, 502, 503, 504};
  for (int code : refused) {
    HeadlessPc pc;
    ResetAppState();
    ScriptChoice(pc.fe(), code);
    RunMenuLoop();
    EXPECT_EQ(pc.fe().Bells(), 1) << code;
    EXPECT_TRUE(pc.fe().ScriptEmpty()) << code;
    EXPECT_EQ(ScreenLine(textScreen(), 23), "") << code;  // no busy banner
    const int menu = code / 100;
    // A refused command of a bar menu leaves that menu open on the same item, whereas a refused
    // command of a submenu closes the submenu.
    if (menu <= 5) {
      EXPECT_EQ(MenuRun().CurrentMenuCode, code);
      EXPECT_EQ(HighlightedItem(menu), code % 100) << code;
    } else {
      EXPECT_EQ(MenuRun().OpenDepth, 0) << code;
      EXPECT_FALSE(MenuShown(menu)) << code;
    }
  }
  for (int code : allowed) {
    HeadlessPc pc;
    ResetAppState();
    ScriptChoice(pc.fe(), code);
    // The result is not checked, because the script may run out while the command itself is
    // waiting for input. An accepted choice shows as no bell and a fully read script.
    RunMenuLoop();
    EXPECT_EQ(pc.fe().Bells(), 0) << code;
    EXPECT_TRUE(pc.fe().ScriptEmpty()) << code;
  }
}

TEST_F(MenuLoopTest, RefusedOutputLeavesTheBarActiveAndTheNextKeyReopensApproximation) {
  ScriptChoice(601);
  Run();
  EXPECT_EQ(pc.fe().Bells(), 1);
  EXPECT_TRUE(NoMenuShown());
  ScriptChoice(601);
  // The bar remembers APPROXIMATION as the current menu, but not the parent item 206: the next key
  // opens it on item 1.
  pc.fe().Type("x");
  Run();
  EXPECT_TRUE(MenuShown(2));
  EXPECT_EQ(HighlightedItem(2), 1);
}

TEST_F(MenuLoopTest, RefusedFitClosesTheSubmenuAndReopensItsParentItem) {
  ScriptChoice(702);
  Run();
  EXPECT_EQ(pc.fe().Bells(), 1);
  EXPECT_FALSE(MenuShown(7));
  // Unlike refused output, a refused fit goes back to an open menu, on item 4 of APPROXIMATION,
  // the parent 204.
  EXPECT_EQ(HighlightedItem(2), 4);
  EXPECT_EQ(MenuRun().OpenDepth, 0);
}

TEST_F(MenuLoopTest, Choosing503TwiceGivesBackTheFirstTextAndIndicator) {
  const std::string beep_on = "       Beep après le calcul       ";
  const std::string beep_off = "     Pas de Beep après calcul     ";
  ScriptChoice(503);
  Run();
  // The item text names the next switch, so it reads "Pas de Beep" once the beep is on. The
  // indicator is at zero-based column 71, column 72 of the status line.
  EXPECT_TRUE(App().BeepAfterCalc);
  EXPECT_EQ(HighlightedItem(5), 3);
  EXPECT_EQ(textScreen().Char(24, 71), 0xEA);
  EXPECT_NE(Line(5).find(beep_off), std::string::npos);

  ScriptChoice(503);
  Run();
  EXPECT_FALSE(App().BeepAfterCalc);
  EXPECT_EQ(HighlightedItem(5), 3);
  EXPECT_EQ(textScreen().Char(24, 71), ' ');
  EXPECT_NE(Line(5).find(beep_on), std::string::npos);
  // Switching the setting on must not ring the bell itself.
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST_F(MenuLoopTest, Choosing504ShowsEpsilonAndRenamesTheItem) {
  ScriptChoice(504);
  Run();
  EXPECT_TRUE(App().ExponentDisplay);
  EXPECT_EQ(textScreen().Char(24, 70), 0xEE);
  EXPECT_NE(Line(6).find("Affichage des réels en Glissant"), std::string::npos);
  EXPECT_EQ(HighlightedItem(5), 4);
}

TEST_F(MenuLoopTest, TheDriveChosenIn502IsShownOnTheStatusLine) {
  ScriptChoice(502);
  // One key without Enter is enough, and the lower-case letter is stored as a capital.
  pc.fe().Type("a");
  Run();
  EXPECT_EQ(App().DefaultDrive, 'A');
  EXPECT_EQ(textScreen().Char(24, 73), 'A');
  EXPECT_EQ(textScreen().Char(24, 74), ':');
  EXPECT_EQ(HighlightedItem(5), 2);
}

TEST_F(MenuLoopTest, AltF4InsideTheMethodSubmenuEndsTheMenu) {
  ScriptChoice(204);
  pc.fe().Key("Alt+F4");
  EXPECT_TRUE(Run());
  // Alt+F4 leaves the same quit code as choosing item 109, and the open submenu is unwound before
  // the loop ends.
  EXPECT_EQ(MenuRun().QuitCode, 109);
  EXPECT_EQ(MenuRun().OpenDepth, 0);
}

TEST_F(MenuLoopTest, AltF4AtTheBarAndFinDeKorvelanEndTheMenu) {
  pc.fe().Key("Alt+F4");
  EXPECT_TRUE(Run());
  // A new Run after a finished one must start afresh and not end on the earlier quit.
  ScriptChoice(109);
  EXPECT_TRUE(Run());
  EXPECT_EQ(MenuRun().QuitCode, 109);
}

TEST_F(MenuLoopTest, AClickOnAParentItemClosesTheSubmenuAndRunsThatItem) {
  WithMouse();
  ScriptChoice(204);
  // Cells are given as column, row, both one-based. Row 4 is TopRow 2 plus item 2, and it lies
  // above submenu 7, whose frame starts on row 6.
  pc.fe().ClickCell(15, 4);  // APPROXIMATION item 2: ENTRER/MODIFIER LES COEFFICIENTS
  Run();
  EXPECT_EQ(pc.fe().Bells(), 1);  // 202 ran its check: no function yet
  EXPECT_EQ(MenuRun().OpenDepth, 0);
  EXPECT_EQ(MenuRun().CurrentMenuCode, 202);
  EXPECT_FALSE(MenuShown(7));
  EXPECT_EQ(HighlightedItem(2), 2);
  EXPECT_TRUE(pc.fe().ScriptEmpty());
}

TEST_F(MenuLoopTest, TwoPlainKeysWaitingAtOnceAreIgnored) {
  // Enter and Down reach item 2, both bursts are dropped, and the last Down reaches item 3. The
  // bell count matters as well: a single Enter getting through would be refused with a beep and
  // still leave the highlight on item 3 at the end.
  pc.fe().Key("Enter").Key("Down").Burst("\r\r").Burst("ab").Key("Down");
  Run();
  EXPECT_TRUE(pc.fe().ScriptEmpty());
  EXPECT_EQ(pc.fe().Bells(), 0);  // 102 was not chosen
  EXPECT_EQ(HighlightedItem(1), 3);
}

TEST_F(MenuLoopTest, MouseClicksOpenMenusChooseItemsAndClose) {
  WithMouse();
  pc.fe().ClickCell(20, 1);  // APPROXIMATION's slot on the bar
  Run();
  EXPECT_TRUE(MenuShown(2));
  EXPECT_EQ(HighlightedItem(2), 1);

  pc.fe().ClickCell(20, 2).ClickCell(50, 1);  // another title while a menu is open
  Run();
  EXPECT_TRUE(MenuShown(4));
  EXPECT_FALSE(MenuShown(2));

  // Row 5 is TopRow 2 plus item 3, so this chooses 103. The count of 1 holds only because the
  // earlier runs of this test rang no bell.
  pc.fe().ClickCell(5, 1).ClickCell(10, 5);  // FICHIERS item 3: refused, beep
  Run();
  EXPECT_EQ(pc.fe().Bells(), 1);
  EXPECT_EQ(HighlightedItem(1), 3);

  pc.fe().ClickCell(5, 1).ClickCell(40, 15, 2);  // right button closes
  Run();
  EXPECT_TRUE(NoMenuShown());

  pc.fe().ClickCell(5, 1).MouseCell(40, 15).Press(3).Release(3);  // both buttons: Esc
  Run();
  EXPECT_TRUE(NoMenuShown());

  // The last title's highlight covers columns 61 to 75, so column 77 belongs to no menu.
  pc.fe().ClickCell(77, 1);  // beyond the last title
  Run();
  EXPECT_TRUE(NoMenuShown());
}

TEST_F(MenuLoopTest, AfterTheRightButtonTheNextKeyOpensTheMenuThatWasOpen) {
  WithMouse();
  // Closing with the right button keeps the current bar menu, so the next key opens APPROXIMATION
  // again and not FICHIERS.
  pc.fe().Key("Enter").Key("Right").ClickCell(40, 15, 2).Type("x");
  Run();
  EXPECT_TRUE(MenuShown(2));
  EXPECT_EQ(HighlightedItem(2), 1);
}

TEST_F(MenuLoopTest, TheBusyBannerIsShownOverTheMenuScreen) {
  pc.fe().Key("Enter");
  Run();
  // Called directly after the loop has stopped, so the banner is drawn over whatever the menu left
  // on screen.
  BusyBanner();
  EXPECT_EQ(Line(23), std::string(21, ' ') + "OPERATION EN COURS - VEUILLEZ PATIENTER");
  EXPECT_EQ(textScreen().Attr(22, 21), 0xF0);
  EXPECT_EQ(textScreen().Attr(22, 0), 0x70);
  EXPECT_TRUE(MenuShown(1));  // the rest of the menu screen stays
}

TEST_F(MenuLoopTest, TheMouseIsSetUpWithTheTriangleCursorAtFiveFive) {
  WithMouse();
  Run();
  // Cell 5 starts at pixel (5 - 1) * 8 = 32. The empty script shows that the set-up happens before
  // any input is read.
  EXPECT_EQ(mouse().X(), 32);
  EXPECT_EQ(mouse().Y(), 32);
  EXPECT_EQ(mouse().ScreenMask(), 0x0000);
  EXPECT_EQ(mouse().CursorMask(), 0x0F1E);
}

// Read in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, which makes the comparison fail.
std::string ReadGolden(const std::string& name) {
  std::ifstream in(std::string(KORVELAN_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// KORVELAN_UPDATE_GOLDEN=1 writes the golden files from the current screen.
void CompareWithGolden(const std::string& name, const std::string& actual) {
  // Only the presence of the variable counts, so even the value 0 rewrites the files. Nothing is
  // compared in that mode and the test passes; the rewritten files have to be looked at before
  // they are kept.
  if (std::getenv("KORVELAN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(std::string(KORVELAN_GOLDEN_DIR) + "/" + name, std::ios::binary) << actual;
    return;
  }
  const std::string expected = ReadGolden(name);
  EXPECT_EQ(actual, expected) << "expected:\n" << expected << "actual:\n" << actual;
}

TEST_F(MenuLoopTest, TheMainScreenWithFichiersOpenMatchesTheGoldenDump) {
  pc.fe().Key("Enter");
  Run();
  // Text and attributes are kept in separate files, so a wrong colour and a wrong character fail
  // separately.
  CompareWithGolden("menu_fichiers.txt", DumpScreen(textScreen()));
  CompareWithGolden("menu_fichiers.attr", DumpAttributes(textScreen()));
}

}  // namespace
}  // namespace korvelan
