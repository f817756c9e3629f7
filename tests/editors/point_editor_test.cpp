#include "editors/PointEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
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
using editor_test::Points;
using editor_test::Script;
using editor_test::SetPoints;
using PointList = std::vector<std::pair<double, double>>;

class PointEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  // Runs the editor on the script; true when it ended by itself.
  bool Run(const std::vector<std::string>& items) {
    Script(pc.fe(), items);
    return RunScript(PointEditor);
  }
  // The hardware cursor in shadow coordinates (row, column from 0).
  std::pair<int, int> Cursor() const {
    return {textScreen().CursorRow(), textScreen().CursorColumn()};
  }
  std::string Line(int row1) const { return ScreenLine(textScreen(), row1); }
  static int FirstShown() { return std::stoi(Cells(3, 5, 3)); }

  HeadlessPc pc;
};

// The mouse has to be present before the editor starts, so clicks have a fixture of their own.
class PointEditorMouseTest : public PointEditorTest {
 protected:
  void SetUp() override {
    PointEditorTest::SetUp();
    pc.fe().SetMousePresent(true);
  }
};

TEST_F(PointEditorTest, TheScreenMatchesTheGoldenDump) {
  SetPoints({{1, 2}, {3.5, -4}, {1234567, 0.00001}});
  // An empty script leaves the editor open on its first screen, which the dumps then capture.
  // Characters and attributes are compared separately.
  EXPECT_FALSE(Run({}));
  editor_test::CompareWithGolden("point_editor.txt", DumpScreen(textScreen()));
  editor_test::CompareWithGolden("point_editor.attr", DumpAttributes(textScreen()));
  EXPECT_EQ(Cursor(), std::make_pair(3, 17)) << "X field of the first row";
  EXPECT_EQ(textScreen().CursorEnd() - textScreen().CursorStart(), 7) << "block cursor";
}

TEST_F(PointEditorTest, TypedPointsExtendTheTable) {
  // Enter goes from X to Y, then from Y to X of the next row. The last Enter lands on the empty
  // row 3, and Esc from there adds no point and does not beep.
  EXPECT_TRUE(Run({"=1", "Enter", "=2", "Enter", "=3.5", "Enter", "=-4", "Enter", "Esc"}));
  EXPECT_EQ(Points(), (PointList{{1, 2}, {3.5, -4}}));
  EXPECT_EQ(App().PointsMissing, 0);
  EXPECT_EQ(App().FitState, 1);
  EXPECT_EQ(textScreen().CursorStart(), 6) << "underline cursor after the editor";
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST_F(PointEditorTest, PointsMissingOnExit) {
  const struct {
    int points;
    int16_t missing;
  } cases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}};
  for (const auto& c : cases) {
    HeadlessPc case_pc;  // a fresh machine for each case
    ResetAppState();
    for (int i = 0; i < c.points; ++i) App().PointX[i + 1] = i;
    App().PointCount = static_cast<int16_t>(c.points);
    case_pc.fe().Key("Esc");
    EXPECT_TRUE(RunScript(PointEditor));
    EXPECT_EQ(App().PointsMissing, c.missing) << c.points << " points";
  }
}

TEST_F(PointEditorTest, TheCursorStopsOnTheRowAfterTheTable) {
  SetPoints({{1, 1}, {2, 2}, {3, 3}});
  // Three points occupy rows 3 to 5, so the empty row for point 4 is row 6; the last three Downs
  // have no effect and do not beep.
  EXPECT_FALSE(Run({"Down", "Down", "Down", "Down", "Down", "Down"}));
  EXPECT_EQ(Cursor(), std::make_pair(6, 17)) << "point 4 at most";
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST_F(PointEditorTest, APointTypedAfterTheTableIsAddedByEnterOrDown) {
  for (const char* leave : {"Enter", "Down"}) {
    HeadlessPc case_pc;  // a fresh machine for each case
    ResetAppState();
    SetPoints({{1, 1}, {2, 2}, {3, 3}});
    Script(case_pc.fe(), {"Down", "Down", "Down", "=7", "Enter", "=8", leave, "Esc"});
    EXPECT_TRUE(RunScript(PointEditor));
    EXPECT_EQ(App().PointCount, 4) << leave;
    EXPECT_EQ(App().PointX[4], 7) << leave;
    EXPECT_EQ(App().PointY[4], 8) << leave;
  }
}

TEST_F(PointEditorTest, OnlyNumberCharactersCanBeTyped) {
  // Letters other than E and e are ignored; a blank inside a number is not.
  EXPECT_TRUE(
      Run({"=1a2z", "Enter", "=1 2", "Enter", "=2e1", "Enter", "=-1.5E-1", "Enter", "Esc"}));
  // "1a2z" becomes 12 because the letters never enter the field. "1 2" does contain the blank,
  // which is dropped when the number is read, giving 12 as well. The table holds 6-byte reals, so
  // -0.15 is compared after the same rounding.
  EXPECT_EQ(Points(), (PointList{{12, 12}, {20, RoundToReal6(-0.15)}}));
}

TEST_F(PointEditorTest, KeysTypedQuicklyAreAllKept) {
  pc.fe().Burst("12").Key("Enter").Burst("34").Key("Enter").Key("Esc");
  EXPECT_TRUE(RunScript(PointEditor));
  EXPECT_EQ(Points(), (PointList{{12, 34}}));
}

TEST_F(PointEditorTest, EditingKeysInAField) {
  const struct {
    const char* name;
    std::vector<std::string> keys;  // on the X field of point 1 = 123.5
    double x;
  } cases[] = {
      // The field shows "···123.500000" on columns 11..23; the cursor is on 17, the '.'.
      {"overwrite at the cursor", {"=9"}, 1239500000},
      {"overwrite after a move", {"Left", "=9"}, 129.5},
      {"F3 then a number", {"F3", "=42"}, 42},
      {"backspace", {"Backspace"}, 12.5},
      {"backspace on the first cell", {"F3", "=5", "Left", "Backspace", "Backspace"}, 5},
      {"delete", {"Del"}, 123500000},
      {"the last cell stays",
       {"Right", "Right", "Right", "Right", "Right", "Right", "=7"},
       123.500007},
      {"left and right stop at the ends",
       {"F3", "Left", "=3", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right",
        "Right", "Right", "Right", "Right", "Right", "Right", "=4"},
       34},
  };
  for (const auto& c : cases) {
    HeadlessPc case_pc;  // a fresh machine for each case
    ResetAppState();
    SetPoints({{123.5, 1}});
    std::vector<std::string> keys = c.keys;
    keys.push_back("Esc");
    Script(case_pc.fe(), keys);
    EXPECT_TRUE(RunScript(PointEditor)) << c.name;
    EXPECT_NEAR(App().PointX[1], c.x, 1e-9) << c.name;
  }
}

TEST_F(PointEditorTest, AClearedFieldInsideTheTableHoldsTheCursor) {
  SetPoints({{5, 6}, {7, 8}});
  App().FitState = 0;
  // Returns false because the final Esc is refused and the editor is still open when the keys run
  // out.
  EXPECT_FALSE(Run({"F3", "Down", "Tab", "Tab", "Esc"}));
  EXPECT_EQ(pc.fe().Bells(), 3) << "Down, Tab out of Y and Esc refused; X to Y needs no commit";
  EXPECT_EQ(App().PointX[1], 0) << "stored as 0 meanwhile";
  // Clearing the field already counts as a change to the table, even though the row could not be
  // left.
  EXPECT_EQ(App().FitState, 1);
  EXPECT_EQ(Cursor(), std::make_pair(3, 37)) << "still on the row, in the Y field";
}

TEST_F(PointEditorTest, AClearedFieldCanBeLeftOnceANumberIsTyped) {
  SetPoints({{5, 6}, {7, 8}});
  EXPECT_TRUE(Run({"F3", "Down", "=9", "Down", "Esc"}));
  // The bell is for the first Down, on the empty field; the second Down finds a 9 and is accepted.
  EXPECT_EQ(pc.fe().Bells(), 1);
  EXPECT_EQ(Points(), (PointList{{9, 6}, {7, 8}}));
}

TEST_F(PointEditorTest, MovingWithoutEditingLeavesTheFitAlone) {
  SetPoints({{1, 2}, {3, 4}});
  App().FitState = 0;
  // Leaving a row reads it back from the screen, but whole numbers come back unchanged, so the fit
  // stays valid. The Tabs go to Y and on to two buttons.
  EXPECT_TRUE(Run({"Down", "Up", "Tab", "Tab", "Tab", "Esc"}));
  EXPECT_EQ(App().FitState, 0);
}

TEST_F(PointEditorTest, ReadingARowBackKeepsTheShownDigits) {
  SetPoints({{0.1234567, 2}, {3, 4}});
  App().FitState = 0;
  // Down leaves row 1, whose X is shown with six decimals as 0.123457; that text is read back and
  // replaces 0.1234567.
  EXPECT_TRUE(Run({"Down", "Esc"}));
  EXPECT_EQ(App().PointX[1], RoundToReal6(0.123457));
  EXPECT_EQ(App().FitState, 1) << "the rounding changed the table";
}

TEST_F(PointEditorTest, ScrollingByKeys) {
  PointList points;
  for (int i = 1; i <= 30; ++i) points.emplace_back(i, -i);
  SetPoints(points);
  EXPECT_FALSE(Run({"PgDn"}));
  // Rows 3 to 23 show 21 points, so a page moves the first one from 1 to 22.
  EXPECT_EQ(FirstShown(), 22);
  EXPECT_EQ(Cells(3, 11, 13), "    22.000000");
  EXPECT_EQ(Cells(3, 31, 13), "   -22.000000");
  // Points 22 to 30 fill rows 3 to 11; row 12 carries the number 31 but empty fields.
  EXPECT_EQ(Cells(12, 5, 3), " 31") << "blank after the table";
  EXPECT_EQ(Cells(12, 11, 13), std::string(13, ' '));
  // The trailing blanks matter: they show that the rest of the message area is clear.
  EXPECT_EQ(Cells(3, 51, 22), "Il y a 30 point(s)    ");
  EXPECT_EQ(Cursor(), std::make_pair(3, 17));
}

TEST_F(PointEditorTest, PagesAndScrollingOneByOne) {
  PointList points;
  for (int i = 1; i <= 30; ++i) points.emplace_back(i, -i);
  SetPoints(points);
  // The second PgUp has nothing above it and stays on point 1.
  EXPECT_FALSE(Run({"PgDn", "PgUp", "PgUp"}));
  EXPECT_EQ(FirstShown(), 1);

  // A new pc gives a fresh screen and input; the 30 points are still in App() from above.
  HeadlessPc scroll;
  // Down past row 23 scrolls one point at a time.
  Script(scroll.fe(), std::vector<std::string>(22, "Down"));
  EXPECT_FALSE(RunScript(PointEditor));
  EXPECT_EQ(FirstShown(), 3);
  EXPECT_EQ(Cursor(), std::make_pair(23, 17));
  EXPECT_EQ(textScreen().Char(3, 27), 0x1E) << "page up mark";
  EXPECT_EQ(textScreen().Char(4, 27), 0x18) << "up mark";
  EXPECT_EQ(textScreen().Char(22, 27), 0x19) << "down mark: 3 + 20 <= 30";
  EXPECT_EQ(textScreen().Char(23, 27), 0x1F) << "page down mark";
  EXPECT_EQ(textScreen().Attr(10, 27), 0x70);
}

// One point fits on the screen, so none of the scroll marks are drawn and the column has its plain
// attribute from top to bottom.
TEST_F(PointEditorTest, ScrollColumnOfAShortTable) {
  SetPoints({{1, 2}});
  EXPECT_FALSE(Run({}));
  for (int row = 3; row <= 23; ++row) {
    EXPECT_EQ(textScreen().Char(row, 27), ' ') << row;
    EXPECT_EQ(textScreen().Attr(row, 27), 0x0F) << row;
  }
}

TEST_F(PointEditorTest, TabCyclesThroughTheFieldsAndButtons) {
  // Hardware cursor of each focus, 1-based (column, row), as on the screen.
  const std::pair<int, int> expected[] = {
      {38, 4},  {56, 7},  {70, 7},  {56, 9},  {70, 9},  {56, 12}, {70, 12},
      {56, 14}, {70, 14}, {56, 16}, {70, 16}, {56, 19}, {70, 19}, {18, 4},
  };
  for (size_t n = 0; n < std::size(expected); ++n) {
    HeadlessPc case_pc;  // a fresh machine for each case
    ResetAppState();
    Script(case_pc.fe(), std::vector<std::string>(n + 1, "Tab"));
    EXPECT_FALSE(RunScript(PointEditor));
    EXPECT_EQ(textScreen().CursorColumn() + 1, expected[n].first) << n + 1 << " tabs";
    EXPECT_EQ(textScreen().CursorRow() + 1, expected[n].second) << n + 1 << " tabs";
  }
  HeadlessPc back;
  ResetAppState();
  back.fe().Key("Shift+Tab");
  EXPECT_FALSE(RunScript(PointEditor));
  EXPECT_EQ(textScreen().CursorColumn() + 1, 70) << "Shift+Tab from X goes to FIN";
  EXPECT_EQ(textScreen().CursorRow() + 1, 19);
}

TEST_F(PointEditorTest, ArrowsMoveBetweenButtons) {
  const struct {
    std::vector<std::string> keys;  // from CHARGER
    int column, row;                // expected cursor, 1-based
  } cases[] = {
      {{"Up"}, 56, 7},
      {{"Left"}, 56, 7},
      {{"Right"}, 70, 7},
      {{"Right", "Right"}, 70, 7},
      {{"Right", "Left"}, 56, 7},
      {{"Down", "Down", "Down", "Down", "Down", "Down"}, 56, 19},
      {{"Right", "Down", "Down", "Down", "Down", "Down", "Down"}, 70, 19},
      {{"Down", "Down", "Up"}, 56, 9},
      {{"F3", "=7", "Down"}, 56, 9},  // other keys are ignored on a button
  };
  for (const auto& c : cases) {
    HeadlessPc case_pc;  // a fresh machine for each case
    ResetAppState();
    std::vector<std::string> keys = {"Tab", "Tab"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    Script(case_pc.fe(), keys);
    EXPECT_FALSE(RunScript(PointEditor));
    EXPECT_EQ(textScreen().CursorColumn() + 1, c.column) << c.keys.size();
    EXPECT_EQ(textScreen().CursorRow() + 1, c.row) << c.keys.size();
  }
}

// Runs one button chosen by the keyboard: Tab Tab reaches CHARGER, then the
// moves given, then Enter.
PointList RunButtonByKeys(std::vector<std::string> cursor_moves, const PointList& points,
                          std::vector<std::string> moves, int* bells = nullptr,
                          int16_t* fit_state = nullptr) {
  HeadlessPc pc;
  ResetAppState();
  SetPoints(points);
  // Cleared after the reset so that a button which changes nothing can be told from one that did:
  // the flag then stays 0.
  App().FitState = 0;
  // The first moves choose the point while the cursor is in the table. They must leave it in an X
  // field, or the two Tabs would go past CHARGER.
  std::vector<std::string> keys = cursor_moves;
  keys.insert(keys.end(), {"Tab", "Tab"});
  keys.insert(keys.end(), moves.begin(), moves.end());
  // Enter presses the button, and Esc then leaves the editor. Esc is also needed when the button
  // refuses, since the editor stays open.
  keys.insert(keys.end(), {"Enter", "Esc"});
  Script(pc.fe(), keys);
  EXPECT_TRUE(RunScript(PointEditor));
  if (bells) *bells = pc.fe().Bells();
  if (fit_state) *fit_state = App().FitState;
  return Points();
}

TEST_F(PointEditorTest, LogAndExpButtons) {
  const double e = std::exp(1.0);
  int16_t fit = -1;
  EXPECT_EQ(RunButtonByKeys({}, {{1, 1}, {2, e}}, {"Down", "Down", "Right"}, nullptr, &fit),
            (PointList{{1, 0}, {2, RoundToReal6(std::log(e))}}))
      << "LOG Y";
  EXPECT_EQ(fit, 1);
  // All or nothing: the 2 could be converted, but the zero beside it stops the whole column, and
  // the fit flag is untouched.
  EXPECT_EQ(RunButtonByKeys({}, {{0, 1}, {2, 1}}, {"Down", "Down"}, nullptr, &fit),
            (PointList{{0, 1}, {2, 1}}))
      << "LOG X with a zero abscissa";
  EXPECT_EQ(fit, 0) << "nothing happened";
  EXPECT_EQ(RunButtonByKeys({}, {{1, 1}, {-3, 1}}, {"Down", "Down"}), (PointList{{1, 1}, {-3, 1}}))
      << "LOG X with a negative abscissa";
  // 80.5 is beyond the limit of 80, so the 0 in the other point is not turned into 1 either.
  EXPECT_EQ(RunButtonByKeys({}, {{80.5, 1}, {0, 1}}, {"Down", "Down", "Down"}, nullptr, &fit),
            (PointList{{80.5, 1}, {0, 1}}))
      << "EXP X with 80.5";
  EXPECT_EQ(fit, 0);
  // The limits themselves are allowed: -80 and 80 are both converted, and exp(80), about 5.5E34,
  // still fits a 6-byte real.
  EXPECT_EQ(
      RunButtonByKeys({}, {{0, 1}, {-80, 1}, {80, 1}}, {"Down", "Down", "Down"}),
      (PointList{{1, 1}, {RoundToReal6(std::exp(-80.0)), 1}, {RoundToReal6(std::exp(80.0)), 1}}))
      << "EXP X at the bounds";
  EXPECT_EQ(RunButtonByKeys({}, {{5, 0}, {6, 1}}, {"Down", "Down", "Down", "Right"}),
            (PointList{{5, 1}, {6, RoundToReal6(e)}}))
      << "EXP Y";
}

TEST_F(PointEditorTest, InsertDeleteSwapAndClearButtons) {
  const PointList three = {{1, 10}, {2, 20}, {3, 30}};
  int bells = -1;
  // The new point is a copy of the current one, and the points from there on move down by one.
  EXPECT_EQ(RunButtonByKeys({"Down"}, three, {"Down"}, &bells),
            (PointList{{1, 10}, {2, 20}, {2, 20}, {3, 30}}))
      << "INSERER on point 2";
  EXPECT_EQ(bells, 0);
  EXPECT_EQ(RunButtonByKeys({"Down"}, three, {"Down", "Right"}), (PointList{{1, 10}, {3, 30}}))
      << "SUPPRIMER point 2";
  // Three Downs put the cursor on row 4, which holds no point yet, so there is nothing to delete
  // and the editor beeps.
  EXPECT_EQ(RunButtonByKeys({"Down", "Down", "Down"}, three, {"Down", "Right"}, &bells), three)
      << "SUPPRIMER on the row after the table";
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(RunButtonByKeys({"Down", "Down", "Down"}, three, {"Down"}, &bells), three)
      << "INSERER on the row after the table";
  EXPECT_EQ(bells, 1);
  // Only the current point is swapped; the button to its right swaps the whole table.
  EXPECT_EQ(RunButtonByKeys({"Down"}, three, {"Down", "Down", "Down", "Down"}),
            (PointList{{1, 10}, {20, 2}, {3, 30}}))
      << "X<->Y 1 POINT";
  EXPECT_EQ(RunButtonByKeys({}, three, {"Down", "Down", "Down", "Down", "Right"}),
            (PointList{{10, 1}, {20, 2}, {30, 3}}))
      << "X<->Y TOUT";
  EXPECT_EQ(RunButtonByKeys({"Down"}, three, {"Down", "Down", "Down", "Down", "Down"}),
            (PointList{}))
      << "EFFACER TOUT";
}

// The table holds 100 points at most. The first point shown goes 1, 22, 43, 64, 85, and the fifth
// page stops at 100 instead of 106, so the insertion is tried on the last point.
TEST_F(PointEditorTest, InsertOnAFullTableBeeps) {
  PointList full;
  for (int i = 1; i <= 100; ++i) full.emplace_back(i, i);
  int bells = -1;
  // Five pages down show point 100 on the first row.
  EXPECT_EQ(RunButtonByKeys({"PgDn", "PgDn", "PgDn", "PgDn", "PgDn"}, full, {"Down"}, &bells),
            full);
  EXPECT_EQ(bells, 1);
}

TEST_F(PointEditorTest, AButtonGivesTheFocusBackToTheField) {
  SetPoints({{1, 10}, {2, 20}});
  // From the Y field of point 2, INSERER sets the cursor to the X field.
  EXPECT_FALSE(Run({"Down", "Tab", "Tab", "Down", "Enter"}));
  EXPECT_EQ(Cursor(), std::make_pair(4, 17));
  EXPECT_EQ(App().PointCount, 3);

  // LOG X from the Y field comes back to the Y field.
  HeadlessPc log;
  SetPoints({{1, 10}, {2, 20}});
  // Here Enter moves from X to Y first, so a single Tab reaches CHARGER and the button is pressed
  // with Y as the field to return to.
  Script(log.fe(), {"Enter", "Tab", "Down", "Down", "Enter"});
  EXPECT_FALSE(RunScript(PointEditor));
  EXPECT_EQ(Cursor(), std::make_pair(3, 37));
}

TEST_F(PointEditorTest, EndButton) {
  SetPoints({{1, 2}, {3, 4}});
  // Ends without Esc: Shift+Tab from the first X field wraps to FIN, and Enter presses it.
  EXPECT_TRUE(Run({"Shift+Tab", "Enter"}));
  EXPECT_EQ(App().PointsMissing, 0);
}

TEST_F(PointEditorMouseTest, ClicksInTheTable) {
  SetPoints({{1, 10}, {2, 20}, {3, 30}});
  // ClickCell counts column and row from 1, while Cursor counts from 0: cell 35, 5 is column 34,
  // row 4. The cursor goes to the clicked cell, not to the field's usual starting column.
  pc.fe().ClickCell(35, 5);  // Y field, point 2
  EXPECT_FALSE(RunScript(PointEditor));
  EXPECT_EQ(Cursor(), std::make_pair(4, 34));
  // Row 20 would belong to point 17; with three points the click is brought back to the row of
  // point 4, but keeps its column.
  pc.fe().ClickCell(13, 20);  // far below: the row after the table
  EXPECT_FALSE(RunScript(PointEditor));
  EXPECT_EQ(Cursor(), std::make_pair(6, 12));
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST_F(PointEditorMouseTest, AClickFromARowThatCannotBeLeftOnlyMovesTheColumn) {
  SetPoints({{1, 10}, {2, 20}});
  // F3 empties X of point 1, so that row cannot be committed. The click aims at Y of point 2, and
  // only its column is taken over.
  pc.fe().Key("F3").ClickCell(40, 5);
  EXPECT_FALSE(RunScript(PointEditor));
  EXPECT_EQ(Cursor(), std::make_pair(3, 39)) << "same row, the clicked column";
  EXPECT_EQ(pc.fe().Bells(), 0) << "no beep for a click into the table";
}

TEST_F(PointEditorMouseTest, ScrollAndButtonClicksFromARowThatCannotBeLeftBeep) {
  SetPoints({{1, 10}, {2, 20}});
  // The first click is on the page down cell, the second on EFFACER TOUT. Each needs the current
  // row to be committed first, and each gives one bell.
  pc.fe().Key("F3").ClickCell(28, 24).ClickCell(56, 19);
  EXPECT_FALSE(RunScript(PointEditor));
  EXPECT_EQ(pc.fe().Bells(), 2);
  EXPECT_EQ(App().PointCount, 2) << "EFFACER TOUT was not run";
}

TEST_F(PointEditorMouseTest, ScrollClicks) {
  PointList points;
  for (int i = 1; i <= 50; ++i) points.emplace_back(i, i);
  SetPoints(points);
  const struct {
    int row;
    int first_shown;
  } clicks[] = {{24, 22}, {23, 23}, {5, 22}, {24, 43}, {24, 50},
                {23, 50}, {4, 29},  {4, 8},  {4, 1},   {5, 1}};
  for (size_t n = 1; n <= std::size(clicks); ++n) {
    HeadlessPc case_pc;  // a fresh machine for each case
    case_pc.fe().SetMousePresent(true);
    for (size_t i = 0; i < n; ++i) case_pc.fe().ClickCell(28, clicks[i].row);
    EXPECT_FALSE(RunScript(PointEditor));
    EXPECT_EQ(FirstShown(), clicks[n - 1].first_shown) << n << " clicks";
  }
}

TEST_F(PointEditorMouseTest, AFullTableNeverGrowsPastPointHundred) {
  PointList full;
  for (int i = 1; i <= 100; ++i) full.emplace_back(i, i);
  SetPoints(full);
  // Point 100 on the first row; the rows below show 101..120 blank.
  for (int i = 0; i < 5; ++i) pc.fe().ClickCell(28, 24);
  // Screen row 12 would be point 108, and a full table has no free row for point 101, so the
  // cursor stays on point 100 and only takes the column.
  pc.fe().ClickCell(14, 12);
  EXPECT_FALSE(RunScript(PointEditor));
  EXPECT_EQ(FirstShown(), 100);
  EXPECT_EQ(Cells(4, 5, 3), "101");
  EXPECT_EQ(Cursor(), std::make_pair(3, 13)) << "the cursor stays on point 100";

  HeadlessPc edit;
  edit.fe().SetMousePresent(true);
  SetPoints(full);
  for (int i = 0; i < 5; ++i) edit.fe().ClickCell(28, 24);
  // The first Down has nowhere to go. X and Y are then retyped, and the last Down commits them to
  // point 100 without adding a point.
  edit.fe().Key("Down").Key("F3").Type("5").Key("Tab").Key("F3").Type("6").Key("Down");
  edit.fe().ClickCell(14, 12).Key("Esc");
  EXPECT_TRUE(RunScript(PointEditor));
  EXPECT_EQ(App().PointCount, 100);
  EXPECT_EQ(App().PointX[100], 5);
  EXPECT_EQ(App().PointY[100], 6);
}

TEST_F(PointEditorMouseTest, ButtonClicks) {
  const PointList three = {{1, 10}, {2, 20}, {3, 30}};
  const struct {
    const char* name;
    int column, row;
    PointList result;
  } cases[] = {
      {"INSERER lower line", 55, 10, {{1, 10}, {1, 10}, {2, 20}, {3, 30}}},
      {"SUPPRIMER", 66, 9, {{2, 20}, {3, 30}}},
      {"X<->Y 1 POINT", 60, 17, {{10, 1}, {2, 20}, {3, 30}}},
      {"X<->Y TOUT", 74, 16, {{10, 1}, {20, 2}, {30, 3}}},
      {"EFFACER TOUT", 52, 20, {}},
      {"between two buttons", 62, 9, three},
      {"under LOG X", 56, 13, three},
  };
  for (const auto& c : cases) {
    HeadlessPc case_pc;  // a fresh machine for each case
    case_pc.fe().SetMousePresent(true);
    ResetAppState();
    SetPoints(three);
    case_pc.fe().ClickCell(c.column, c.row).Key("Esc");
    EXPECT_TRUE(RunScript(PointEditor)) << c.name;
    EXPECT_EQ(Points(), c.result) << c.name;
  }
  HeadlessPc end;
  end.fe().SetMousePresent(true);
  ResetAppState();
  end.fe().ClickCell(70, 19);
  EXPECT_TRUE(RunScript(PointEditor)) << "FIN";
  EXPECT_FALSE(end.machine().mouse().CursorVisible()) << "the mouse is hidden on exit";
}

TEST_F(PointEditorMouseTest, SaveAndLoadThroughTheFileSelector) {
  // The points are saved, erased with EFFACER TOUT and loaded again, so the final table can only
  // come from the file. In that file the count takes 3 characters, X takes 13 and Y takes 14 with
  // its leading blank, each value with six decimals.
  SetPoints({{1, 2}, {3.5, -4}});
  // SAUVER, a typed name, Enter.
  pc.fe().ClickCell(70, 7).Type("essai").Key("Enter");
  // EFFACER TOUT, then CHARGER and the first file of the list.
  pc.fe().ClickCell(56, 19).ClickCell(56, 7).ClickCell(15, 6).Key("Enter");
  pc.fe().Key("Esc");
  EXPECT_TRUE(RunScript(PointEditor));
  EXPECT_EQ(editor_test::HostFileBytes(pc, "ESSAI.DAT"),
            "  2\r\n     1.000000      2.000000\r\n     3.500000     -4.000000\r\n");
  EXPECT_EQ(Points(), (PointList{{1, 2}, {3.5, -4}}));
  // The selector drew over the screen, so the title shows that the editor was redrawn afterwards.
  EXPECT_EQ(Line(1).find("MODIFICATION DE LA TABLE DE POINTS"), 23u) << "the editor is back";
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST_F(PointEditorTest, ALoadErrorReturnsToTheEditor) {
  std::ofstream(pc.HostFile("BAD.DAT"), std::ios::binary) << "0100\r\n1 2\r\n";
  SetPoints({{1, 2}, {3, 4}});
  // CHARGER by the keyboard; in the selector the typed name and Enter.
  Script(pc.fe(), {"Tab", "Tab", "Enter", "=bad", "Enter"});
  // No key is queued for the error message, so the run stops there and its two lines can be read
  // from the screen.
  EXPECT_FALSE(RunScript(PointEditor));
  EXPECT_EQ(Line(1), "Erreur de lecture 1");
  EXPECT_EQ(Line(2), "Taper une touche");

  // Same file again on a new pc, this time with a key to dismiss the message.
  HeadlessPc again;
  std::ofstream(again.HostFile("BAD.DAT"), std::ios::binary) << "0100\r\n1 2\r\n";
  // The two points are put back so that the empty table found after the error is the work of the
  // failed load.
  SetPoints({{1, 2}, {3, 4}});
  // The second Enter after the name answers the message; 5 and 6 are then typed as the first
  // point. Had the old points stayed, two points would remain at the end.
  Script(again.fe(),
         {"Tab", "Tab", "Enter", "=bad", "Enter", "Enter", "=5", "Enter", "=6", "Enter", "Esc"});
  EXPECT_TRUE(RunScript(PointEditor));
  EXPECT_EQ(Points(), (PointList{{5, 6}})) << "an empty table after the error, then editing";
}

}  // namespace
}  // namespace korvelan
