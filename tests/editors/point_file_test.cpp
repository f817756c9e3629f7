#include "editors/PointFile.h"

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

using editor_test::HostFileBytes;
using editor_test::SetPoints;
using editor_test::WriteHostFile;

class PointFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  // Loads through the named entry; a key answers the message if one comes.
  void Load(const std::string& name) {
    pc.fe().Key("Enter");
    RunScript([&] { LoadPointFileNamed(name); });
  }

  HeadlessPc pc;
};

TEST_F(PointFileTest, SavedTwoPointTableIsExact) {
  SetPoints({{1, 2}, {3.5, -4}});
  SavePointFileNamed("essai");
  EXPECT_EQ(HostFileBytes(pc, "ESSAI.DAT"),
            "  2\r\n"
            "     1.000000      2.000000\r\n"
            "     3.500000     -4.000000\r\n");
}

TEST_F(PointFileTest, SaveFollowsTheExponentSetting) {
  SetPoints({{1, 2}});
  App().ExponentDisplay = true;
  SavePointFileNamed("C:EXPO.DAT");
  EXPECT_EQ(HostFileBytes(pc, "EXPO.DAT"), "  1\r\n 1.000000E+00  2.000000E+00\r\n");
}

TEST_F(PointFileTest, SaveRoundTripKeepsTheShownDigits) {
  // 1e-7 would be written as zero with six fixed decimals, and 2e20 is too wide for a column, so
  // both depend on the exponent form even with the setting off. -12345.678901 takes exactly 13
  // characters and stays fixed.
  SetPoints({{0.5, -12345.678901}, {1e-7, 2e20}, {-99999, 999999}});
  SavePointFileNamed("round");
  // With the count at 0, the 3 asserted below can only come from the load.
  SetPoints({});
  Load("C:ROUND.DAT");
  const AppState& app = App();
  ASSERT_EQ(app.PointCount, 3);
  EXPECT_EQ(app.PointX[1], 0.5);
  EXPECT_EQ(app.PointY[1], RoundToReal6(-12345.678901));
  EXPECT_EQ(app.PointX[2], RoundToReal6(1e-7));
  EXPECT_EQ(app.PointY[2], RoundToReal6(2e20));
  EXPECT_EQ(app.PointX[3], -99999);
  EXPECT_EQ(app.PointY[3], 999999);
}

TEST_F(PointFileTest, NameRules) {
  SetPoints({{1, 2}});
  App().DefaultDrive = 'C';
  SavePointFileNamed("mesure");  // upper case on save, ".DAT" added
  EXPECT_FALSE(HostFileBytes(pc, "MESURE.DAT").empty());
  SavePointFileNamed("c:autre.txt");
  EXPECT_FALSE(HostFileBytes(pc, "AUTRE.TXT").empty());

  // A load keeps the name as typed: DosFs finds the file whatever its case.
  WriteHostFile(pc, "lower.dat", "1\n5 6\n");
  Load("lower");
  EXPECT_EQ(App().PointCount, 1);
  EXPECT_EQ(App().PointX[1], 5);
}

// The save reports a bad drive with its own wording, in lower case, and waits for a key.
TEST_F(PointFileTest, SaveOnADriveThatIsNotThere) {
  SetPoints({{1, 2}});
  App().DefaultDrive = 'D';  // unmapped
  pc.fe().Key("Enter");
  EXPECT_TRUE(RunScript([] { SavePointFileNamed("essai"); }));
  EXPECT_EQ(ScreenLine(textScreen(), 1), "nom de fichier incorrect");
  EXPECT_EQ(ScreenLine(textScreen(), 2), "taper une touche");
  // Cursor positions count from 0 and ScreenLine from 1, so row 1 is the prompt's line. The prompt
  // has 16 characters, which leaves the cursor in column 16.
  EXPECT_EQ(textScreen().CursorRow(), 1) << "no line break after the prompt";
  EXPECT_EQ(textScreen().CursorColumn(), 16);
}

TEST_F(PointFileTest, LiberalReading) {
  const std::string long_tail(200, 'z');
  WriteHostFile(pc, "LIBRE.DAT",
                "   5   points\n"  // LF line ends, text after the count
                "1 2\n"            // short numbers
                "\n"               // blank: (0, 0)
                "  -7.5e1\r\n"     // one number: (x, 0)
                "3 4 " +
                    long_tail +
                    "\n"  // over-long line, tail ignored
                    "+1.25   -0.5  trailing\r\n"
                    "extra lines are not read\n");
  Load("LIBRE.DAT");
  const AppState& app = App();
  ASSERT_EQ(app.PointCount, 5);
  const double expected[][2] = {{1, 2}, {0, 0}, {-75, 0}, {3, 4}, {1.25, -0.5}};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(app.PointX[i], expected[i - 1][0]) << i;
    EXPECT_EQ(app.PointY[i], expected[i - 1][1]) << i;
  }
}

TEST_F(PointFileTest, BadFilesGiveTheirMessageAndLeaveATableThatHolds) {
  const std::string binary("\x01\xff\x00\x80\x1a\x05garbage", 13);
  const struct {
    const char* name;
    std::string content;  // empty name: the file does not exist
    const char* message;
    int16_t count_after;
  } cases[] = {
      {"count 101", "101\n1 2\n", "Nombre de points incorrect (entre 1 et 100 points svp)", 0},
      {"count 0", "0\n", "Nombre de points incorrect (entre 1 et 100 points svp)", 0},
      {"count -3", "-3\n", "Nombre de points incorrect (entre 1 et 100 points svp)", 0},
      {"blank count line", "   \n1 2\n", "Nombre de points incorrect (entre 1 et 100 points svp)",
       0},
      {"count 0100", "0100\n1 2\n", "Erreur de lecture 1", 0},
      {"count garbage", "deux\n1 2\n", "Erreur de lecture 1", 0},
      {"empty file", "", "Erreur de lecture 1", 0},
      {"binary file", binary, "Erreur de lecture 1", 0},
      {"garbage point", "3\n1 2\n1 x\n5 6\n", "Erreur de lecture 2", 1},
      {"comma in a point", "2\n1,5 2\n", "Erreur de lecture 2", 0},
      {"count above the lines", "5\n1 2\n3 4\n5 6\n", "Erreur de lecture 2", 3},
      {"number of 39 characters", "1\n1.0000000000000000000000000000000000000 2\n",
       "Erreur de lecture 2", 0},
  };
  for (const auto& c : cases) {
    SetPoints({{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}});
    WriteHostFile(pc, "BAD.DAT", c.content);
    Load("BAD");
    EXPECT_EQ(ScreenLine(textScreen(), 1), c.message) << c.name;
    EXPECT_EQ(ScreenLine(textScreen(), 2), "Taper une touche") << c.name;
    EXPECT_EQ(App().PointCount, c.count_after) << c.name;
    for (int i = 1; i <= App().PointCount; ++i) EXPECT_NE(App().PointX[i], 9) << c.name;
  }
}

// Unlike a file that turns out to be bad, a file that cannot be found leaves the old table in
// place.
TEST_F(PointFileTest, MissingFile) {
  SetPoints({{1, 2}, {3, 4}});
  Load("ABSENT");
  EXPECT_EQ(ScreenLine(textScreen(), 1), "Fichier Inexistant");
  EXPECT_EQ(ScreenLine(textScreen(), 2), "Taper une touche");
  EXPECT_EQ(App().PointCount, 2) << "nothing changed";
}

TEST_F(PointFileTest, MessageWaitsForAClickToo) {
  pc.fe().SetMousePresent(true);
  App().MousePresent = true;
  pc.machine().mouse().Reset();
  pc.fe().ClickCell(10, 10, 2);
  // Called directly, since Load would queue an Enter and the click would no longer be what ends
  // the wait.
  EXPECT_TRUE(RunScript([] { LoadPointFileNamed("ABSENT"); }));
}

TEST_F(PointFileTest, EmptyAnswerDoesNothing) {
  SetPoints({{1, 2}});
  textScreen().Put(0, 0, 'Q', 7);
  // No key is queued, so a true result also shows that no message was waiting.
  EXPECT_TRUE(RunScript([] { LoadPointFileNamed(""); }));
  EXPECT_TRUE(RunScript([] { SavePointFileNamed(""); }));
  EXPECT_EQ(textScreen().Char(0, 0), 'Q') << "the screen is not cleared either";
  EXPECT_EQ(App().PointCount, 1);
}

}  // namespace
}  // namespace korvelan
