// The file selector on a temporary tree mapped as drive C: (B: unmapped):
// what it lists, the keys and clicks, the drives, the path it gives back and
// the starting directory it puts back; a golden screen of one dialog.

#include "shell/ProgramState.h"
#include "ui/FileSelector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/headless/Headless.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTitle = "CHARGEMENT DE LA TABLE DE POINTS";

// `count` cells of the screen from a 1-based cell, as UTF-8.
std::string Cells(int column, int row, int count) {
  std::string cp;
  for (int c = column - 1; c < column - 1 + count; ++c)
    cp += static_cast<char>(textScreen().Char(row - 1, c));
  return Cp437ToUtf8(cp);
}

// The file list and the directory list row by row (1-based screen rows 6..24).
std::string FileRow(int row) {
  return Cells(12, row, 12);
}
std::string DirRow(int row) {
  return Cells(32, row, 12);
}
std::string Padded(std::string name) {
  name.resize(12, ' ');
  return name;
}

// Steps of a script: a key name, or text to type after "=".
void Play(HeadlessFrontend& fe, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    if (!step.empty() && step[0] == '=')
      fe.Type(step.substr(1));
    else
      fe.Key(step);
  }
}

void WriteFile(const std::string& host_path) {
  std::ofstream(host_path, std::ios::binary) << "1 2\r\n";
}

class FileSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }

  // A file or a directory below C:'s root (a path with '/').
  void MakeFile(const std::string& path) { WriteFile(pc.dir() + "/" + path); }
  void MakeDir(const std::string& path) { fs::create_directories(pc.dir() + "/" + path); }

  // Runs the dialog with the script given so far, which must end it.
  std::string Select(std::string_view pattern = "*.DAT", uint8_t list_attr = 0x0F) {
    std::string result = "avant";
    EXPECT_TRUE(RunScript([&] { FileSelector(kTitle, pattern, list_attr, result); }))
        << "the dialog did not end";
    return result;
  }
  // Runs the dialog until the script runs out: the screen shows where it stands.
  void RunUntilScriptEnds(std::string_view pattern = "*.DAT") {
    std::string result;
    EXPECT_FALSE(RunScript([&] { FileSelector(kTitle, pattern, 0x0F, result); }))
        << "the dialog ended before the script did";
  }
  void UseMouse() { pc.fe().SetMousePresent(true); }

  HeadlessPc pc;
};

TEST_F(FileSelectorTest, EscAtOnceGivesAnEmptyTextAndLeavesTheDirectory) {
  MakeDir("DATA");
  ASSERT_EQ(dosFs().ChDir("C:\\DATA"), 0);
  pc.fe().Key("Esc");
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(dosFs().GetDir(2), "C:\\DATA");
  EXPECT_EQ(pc.fe().Bells(), 0);
  // The underline cursor is back.
  EXPECT_EQ(textScreen().CursorStart(), 6);
}

TEST_F(FileSelectorTest, ATypedNameComesBackWithTheCurrentDirectoryHoweverTheDialogEnds) {
  UseMouse();
  const struct {
    const char* name;
    std::vector<std::string> finish;
  } cases[] = {
      {"Esc", {"Esc"}},
      {"Enter in the name field", {"Enter"}},
      // Both lists empty: Tab goes from the name field straight to VALIDER.
      {"Enter on VALIDER", {"Tab", "Enter"}},
  };
  for (const auto& c : cases) {
    pc.fe().Type("essai.dat");
    Play(pc.fe(), c.finish);
    EXPECT_EQ(Select(), "C:\\essai.dat") << c.name;
  }
  pc.fe().Type("essai.dat").ClickCell(70, 7);
  EXPECT_EQ(Select(), "C:\\essai.dat") << "a click on VALIDER";
}

TEST_F(FileSelectorTest, OnlyPlainMatchingFilesAndPlainDirectoriesAreListed) {
  MakeFile("PLAIN.DAT");
  MakeFile("lower.dat");
  MakeFile("RO.DAT");
  fs::permissions(pc.dir() + "/RO.DAT", fs::perms::owner_read | fs::perms::group_read);
  MakeFile(".HID.DAT");
  MakeFile("verylongname.dat");
  MakeFile("OTHER.TXT");
  MakeDir("SUB");
  MakeDir(".GIT");
  ::mkfifo((pc.dir() + "/PIPE.DAT").c_str(), 0644);

  SelectorLists lists;
  EXPECT_EQ(ListDirectory("*.DAT", lists), 0);
  EXPECT_EQ(lists.FileList, (std::vector<std::string>{Padded("LOWER.DAT"), Padded("PLAIN.DAT")}));
  // At a root there is no "..".
  EXPECT_EQ(lists.DirList, (std::vector<std::string>{Padded("SUB")}));

  pc.fe().Key("Esc");
  Select();
  EXPECT_EQ(FileRow(6), Padded("LOWER.DAT"));
  EXPECT_EQ(FileRow(7), Padded("PLAIN.DAT"));
  EXPECT_EQ(FileRow(8), Padded(""));
  EXPECT_EQ(DirRow(6), Padded("SUB"));
  EXPECT_EQ(DirRow(7), Padded(""));
}

TEST_F(FileSelectorTest, ListsAreSortedByCharacterCodeAndStopAt224Entries) {
  for (int i = 230; i >= 1; --i) {
    std::ostringstream name;
    name << 'F' << i << ".DAT";
    MakeFile(name.str());
  }
  for (const char* dir : {"ZED", "A_B", "AB", "A1"}) MakeDir(dir);
  SelectorLists lists;
  EXPECT_EQ(ListDirectory("*.DAT", lists), 0);
  ASSERT_EQ(lists.FileCount(), 224);
  for (int i = 1; i < lists.FileCount(); ++i)
    EXPECT_LT(lists.FileList[i - 1], lists.FileList[i]) << i;
  EXPECT_EQ(lists.FileList.front(), Padded("F1.DAT"));
  EXPECT_EQ(lists.FileList[1], Padded("F10.DAT"));
  EXPECT_EQ(lists.DirList,
            (std::vector<std::string>{Padded("A1"), Padded("AB"), Padded("A_B"), Padded("ZED")}));

  // An empty pattern lists every plain file.
  MakeFile("NOTE.TXT");
  EXPECT_EQ(ListDirectory("", lists), 0);
  EXPECT_EQ(lists.FileCount(), 224);
  EXPECT_EQ(ListDirectory("*.TXT", lists), 0);
  EXPECT_EQ(lists.FileList, std::vector<std::string>{Padded("NOTE.TXT")});
}

TEST_F(FileSelectorTest, ASubdirectoryWithoutSubdirectoriesShowsDotDotAlone) {
  MakeDir("DATA");
  ASSERT_EQ(dosFs().ChDir("C:\\DATA"), 0);
  pc.fe().Key("Esc");
  Select();
  EXPECT_EQ(DirRow(6), Padded(".."));
  EXPECT_EQ(DirRow(7), Padded(""));
  EXPECT_EQ(Cells(32, 4, 13), "C:\\DATA\\*.DAT");
}

TEST_F(FileSelectorTest, LecteurBWithoutDiskBeepsAndKeepsTheDirectory) {
  UseMouse();
  MakeDir("DATA");
  MakeFile("DATA/ESSAI.DAT");
  ASSERT_EQ(dosFs().ChDir("C:\\DATA"), 0);
  // By the mouse, then by the keyboard (name field, file list, directory
  // list, VALIDER, LECTEUR A, LECTEUR B).
  pc.fe().ClickCell(70, 13).Type("x");
  pc.fe().Key("Shift+Tab").Key("Up").Key("Up").Key("Up").Key("Enter").Type("y").Key("Esc");
  EXPECT_EQ(Select(), "C:\\DATA\\y");
  EXPECT_EQ(pc.fe().Bells(), 2);
  EXPECT_EQ(Cells(32, 4, 13), "C:\\DATA\\*.DAT");
  EXPECT_EQ(FileRow(6), Padded("ESSAI.DAT"));
  EXPECT_EQ(dosFs().CurrentDrive(), 2);
}

TEST_F(FileSelectorTest, AnotherDriveIsBrowsedAndTheStartingDriveComesBack) {
  UseMouse();
  MakeDir("disque-d/MESURES");
  MakeFile("disque-d/MESURES/M1.DAT");
  dosFs().MapDrive(3, pc.dir() + "/disque-d");
  // LECTEUR D, then its directory MESURES, then its file.
  pc.fe().ClickCell(70, 19);
  pc.fe().ClickCell(35, 6);
  pc.fe().ClickCell(15, 6).Key("Enter");
  EXPECT_EQ(Select(), "D:\\MESURES\\M1.DAT");
  EXPECT_EQ(pc.fe().Bells(), 0);
  EXPECT_EQ(dosFs().CurrentDrive(), 2);
  // D: keeps the directory it was left in, as DOS does.
  EXPECT_EQ(dosFs().GetDir(3), "D:\\MESURES");
}

TEST_F(FileSelectorTest, TheDefaultDriveIsBrowsedWhenReadyAndReplacedWhenNot) {
  MakeDir("disque-d");
  MakeFile("disque-d/SUR-D.DAT");
  dosFs().MapDrive(3, pc.dir() + "/disque-d");
  App().DefaultDrive = 'D';
  pc.fe().Key("Esc");
  Select();
  EXPECT_EQ(FileRow(6), Padded("SUR-D.DAT"));
  EXPECT_EQ(dosFs().CurrentDrive(), 2);
  EXPECT_EQ(App().DefaultDrive, 'D');

  App().DefaultDrive = 'B';
  pc.fe().Type("X").Key("Esc");
  EXPECT_EQ(Select(), "C:\\X");
  EXPECT_EQ(App().DefaultDrive, 'C');
}

TEST_F(FileSelectorTest, APatternWithADriveBrowsesThatDrive) {
  MakeDir("disque-d");
  MakeFile("disque-d/SUR-D.DAT");
  dosFs().MapDrive(3, pc.dir() + "/disque-d");
  pc.fe().Type("N").Key("Esc");
  EXPECT_EQ(Select("D:*.DAT"), "D:\\N");
  EXPECT_EQ(Cells(32, 4, 8), "D:\\*.DAT");
  EXPECT_EQ(dosFs().CurrentDrive(), 2);
}

TEST_F(FileSelectorTest, APickedFileComesBackWithItsDirectoryAndTheStartIsRestored) {
  UseMouse();
  MakeDir("DATA");
  MakeFile("DATA/AUTRE.DAT");
  MakeFile("DATA/ESSAI.DAT");
  MakeFile("RACINE.DAT");
  const struct {
    const char* name;
    std::vector<std::string> keys;  // after the click that enters DATA
    std::vector<int> file_click;    // column, row; none for the keyboard
  } cases[] = {
      {"clicked", {"Enter"}, {14, 7}},
      {"by the keys", {"Shift+Tab", "Down", "Enter"}, {}},
      {"Up at the top copies the first name", {"Shift+Tab", "Down", "Up", "Up", "Enter"}, {}},
  };
  const char* expected[] = {"C:\\DATA\\ESSAI.DAT", "C:\\DATA\\ESSAI.DAT", "C:\\DATA\\AUTRE.DAT"};
  int i = 0;
  for (const auto& c : cases) {
    pc.fe().ClickCell(32, 6);  // DATA, the only directory of the root
    if (!c.file_click.empty()) pc.fe().ClickCell(c.file_click[0], c.file_click[1]);
    Play(pc.fe(), c.keys);
    EXPECT_EQ(Select(), expected[i++]) << c.name;
    EXPECT_EQ(dosFs().GetDir(2), "C:\\") << c.name;
  }
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST_F(FileSelectorTest, ClickingASubdirectoryEntersItAndDotDotGoesBack) {
  UseMouse();
  MakeDir("DATA/ANCIEN");
  MakeFile("DATA/ESSAI.DAT");
  MakeFile("RACINE.DAT");
  pc.fe().ClickCell(40, 6);
  RunUntilScriptEnds();
  EXPECT_EQ(Cells(32, 4, 13), "C:\\DATA\\*.DAT");
  EXPECT_EQ(DirRow(6), Padded(".."));
  EXPECT_EQ(DirRow(7), Padded("ANCIEN"));
  EXPECT_EQ(FileRow(6), Padded("ESSAI.DAT"));
  // The directory list has the focus, highlight back on its first row.
  EXPECT_EQ(textScreen().CursorRow(), 5);
  EXPECT_EQ(textScreen().CursorColumn(), 31);
  EXPECT_EQ(textScreen().Attr(5, 31), 0x70);

  // The abandoned dialog left C:\DATA current; a new one starts from the root.
  ASSERT_EQ(dosFs().ChDir("C:\\"), 0);
  pc.fe().ClickCell(40, 6).ClickCell(40, 6).ClickCell(40, 6).ClickCell(40, 7).Key("Esc");
  Select();
  EXPECT_EQ(Cells(32, 4, 20), "C:\\DATA\\ANCIEN\\*.DAT");
  EXPECT_EQ(dosFs().GetDir(2), "C:\\");
}

TEST_F(FileSelectorTest, AClickBelowTheLastEntryHighlightsTheLastOne) {
  UseMouse();
  MakeFile("A.DAT");
  MakeFile("B.DAT");
  pc.fe().ClickCell(15, 20).Key("Enter");
  EXPECT_EQ(Select(), "C:\\B.DAT");
  // Clicks on an empty list, on the frame or on the title do nothing.
  pc.fe().ClickCell(35, 10).ClickCell(11, 10).ClickCell(40, 1).Key("Esc");
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST_F(FileSelectorTest, MoreThan19FilesShowTheScrollBorderAndPageDownMoves21) {
  for (int i = 1; i <= 30; ++i) {
    std::ostringstream name;
    name << 'F' << (i < 10 ? "0" : "") << i << ".DAT";
    MakeFile(name.str());
  }
  RunUntilScriptEnds();
  for (int row = 5; row <= 23; ++row) EXPECT_EQ(textScreen().Attr(row, 24), 0x70) << row;
  EXPECT_EQ(textScreen().Char(23, 24), 0x19);
  EXPECT_EQ(textScreen().Char(5, 24), ' ');
  EXPECT_EQ(FileRow(24), Padded("F19.DAT"));
  // The directory list cannot scroll: no border.
  EXPECT_EQ(textScreen().Attr(5, 44), 0x0F);

  pc.fe().Key("Tab").Key("PgDn");
  RunUntilScriptEnds();
  EXPECT_EQ(FileRow(6), Padded("F22.DAT"));
  EXPECT_EQ(FileRow(14), Padded("F30.DAT"));
  EXPECT_EQ(FileRow(15), Padded(""));
  EXPECT_EQ(textScreen().Attr(5, 11), 0x70);
  EXPECT_EQ(Cells(12, 4, 12), Padded("F22.DAT"));
  EXPECT_EQ(textScreen().Char(5, 24), 0x18);
  EXPECT_EQ(textScreen().Char(23, 24), ' ');

  // Page Up goes back 19 (to F03), Page Down again 21 (to F24), and once
  // more only to the last entry; Enter takes the name shown.
  pc.fe().Key("Tab").Key("PgDn").Key("PgUp");
  RunUntilScriptEnds();
  EXPECT_EQ(FileRow(6), Padded("F03.DAT"));
  pc.fe().Key("Tab").Key("PgDn").Key("PgUp").Key("PgDn").Key("PgDn").Key("Enter");
  EXPECT_EQ(Select(), "C:\\F30.DAT");
  EXPECT_EQ(FileRow(6), Padded("F30.DAT"));
  EXPECT_EQ(FileRow(7), Padded(""));
}

TEST_F(FileSelectorTest, UpAndDownScrollAtTheEndsOfAList) {
  for (int i = 1; i <= 25; ++i) {
    std::ostringstream name;
    name << 'F' << (i < 10 ? "0" : "") << i << ".DAT";
    MakeFile(name.str());
  }
  pc.fe().Key("Tab");
  for (int i = 0; i < 19; ++i) pc.fe().Key("Down");
  RunUntilScriptEnds();
  // The 19th Down scrolled by one: F20 highlighted on the last row.
  EXPECT_EQ(FileRow(6), Padded("F02.DAT"));
  EXPECT_EQ(FileRow(24), Padded("F20.DAT"));
  EXPECT_EQ(textScreen().Attr(23, 11), 0x70);
  EXPECT_EQ(Cells(12, 4, 12), Padded("F20.DAT"));

  // Never past the last entry; Up at the first row scrolls back.
  pc.fe().Key("Tab");
  for (int i = 0; i < 30; ++i) pc.fe().Key("Down");
  pc.fe().Key("Enter");
  EXPECT_EQ(Select(), "C:\\F25.DAT");
  pc.fe().Key("Tab").Key("PgDn").Key("Up").Key("Enter");
  EXPECT_EQ(Select(), "C:\\F21.DAT");
}

TEST_F(FileSelectorTest, TheScrollArrowsMoveByOneAndRepeatWhileHeld) {
  UseMouse();
  for (int i = 1; i <= 30; ++i) {
    std::ostringstream name;
    name << 'F' << (i < 10 ? "0" : "") << i << ".DAT";
    MakeFile(name.str());
  }
  // A click on the top arrow at the top does nothing; one on the bottom
  // arrow scrolls by one and the highlight follows F01 off the list to F02.
  pc.fe().ClickCell(25, 6).ClickCell(25, 24);
  RunUntilScriptEnds();
  EXPECT_EQ(FileRow(6), Padded("F02.DAT"));
  EXPECT_EQ(textScreen().Attr(5, 11), 0x70);
  EXPECT_EQ(Cells(12, 4, 12), Padded("F02.DAT"));
  EXPECT_EQ(textScreen().Char(5, 24), 0x18);

  // Held for 400 ms: one step at once, then one per 100 ms.
  pc.fe().MouseCell(25, 24).Press(1);
  for (int i = 0; i < 4; ++i) pc.fe().Wait(100);
  pc.fe().Release(1);
  RunUntilScriptEnds();
  const std::string first = FileRow(6);
  EXPECT_GE(first, Padded("F05.DAT"));
  EXPECT_LE(first, Padded("F06.DAT"));
  // Held long enough (the hand trembling on the arrow, so the script's
  // pauses are not taken for the end of the user's part): it stops where
  // the last entry is on the last row.
  pc.fe().MouseCell(25, 24).Press(1);
  for (int i = 0; i < 30; ++i) pc.fe().Wait(100).MouseCell(25, 24);
  pc.fe().Release(1).Key("Enter");
  EXPECT_EQ(Select(), "C:\\F12.DAT");
  EXPECT_EQ(FileRow(6), Padded("F12.DAT"));
  EXPECT_EQ(FileRow(24), Padded("F30.DAT"));
}

TEST_F(FileSelectorTest, TheDirectoryArrowsOnlyScroll) {
  UseMouse();
  for (int i = 1; i <= 22; ++i) {
    std::ostringstream name;
    name << 'D' << (i < 10 ? "0" : "") << i;
    MakeDir(name.str());
  }
  pc.fe().ClickCell(45, 24).ClickCell(45, 24);
  RunUntilScriptEnds();
  EXPECT_EQ(Cells(32, 4, 8), "C:\\*.DAT");
  EXPECT_EQ(DirRow(6), Padded("D03"));
  EXPECT_EQ(textScreen().Char(5, 44), 0x18);
  EXPECT_EQ(textScreen().Char(23, 44), 0x19);
  EXPECT_EQ(textScreen().CursorColumn(), 31);
  // Enter then enters the highlighted directory, D03.
  pc.fe().ClickCell(45, 24).ClickCell(45, 24).Key("Enter").Key("Esc");
  Select();
  EXPECT_EQ(Cells(32, 4, 12), "C:\\D03\\*.DAT");
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST(FileSelectorFocus, TabAndShiftTabVisitTheElementsInOrder) {
  const struct {
    const char* name;
    bool files, dirs;
    std::vector<std::string> keys;
    int row, column;  // of the hardware cursor, from 0
  } cases[] = {
      {"tab: file list", true, true, {"Tab"}, 5, 11},
      {"tab: directory list", true, true, {"Tab", "Tab"}, 5, 31},
      {"tab: VALIDER", true, true, {"Tab", "Tab", "Tab"}, 6, 69},
      {"tab: LECTEUR E",
       true,
       true,
       {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"},
       21,
       69},
      {"tab: around",
       true,
       true,
       {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"},
       3,
       11},
      {"tab skips an empty file list", false, true, {"Tab"}, 5, 31},
      {"tab skips both empty lists", false, false, {"Tab"}, 6, 69},
      {"shift+tab: LECTEUR E", true, true, {"Shift+Tab"}, 21, 69},
      {"shift+tab: directory list",
       true,
       true,
       {"Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"},
       5,
       31},
      {"shift+tab skips empty lists",
       false,
       false,
       {"Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"},
       3,
       11},
      {"down on the buttons", true, true, {"Tab", "Tab", "Tab", "Down", "Down"}, 12, 69},
      {"up stops at VALIDER", true, true, {"Tab", "Tab", "Tab", "Up"}, 6, 69},
      {"down stops at LECTEUR E", false, false, {"Shift+Tab", "Down"}, 21, 69},
      {"the name field cursor", false, false, {"=AB", "Left"}, 3, 12},
      {"right stops at the end", false, false, {"=ABCDEFGHIJKLMNOP", "Right"}, 3, 22},
      {"back in the name field at its start", true, true, {"=ABC", "Tab", "Shift+Tab"}, 3, 11},
  };
  for (const auto& c : cases) {
    HeadlessPc machine;  // a fresh tree and machine per case
    ResetAppState();
    if (c.files) WriteFile(machine.dir() + "/A.DAT");
    if (c.dirs) fs::create_directory(machine.dir() + "/SUB");
    Play(machine.fe(), c.keys);
    std::string result;
    EXPECT_FALSE(RunScript([&] { FileSelector(kTitle, "*.DAT", 0x0F, result); })) << c.name;
    EXPECT_EQ(textScreen().CursorRow(), c.row) << c.name;
    EXPECT_EQ(textScreen().CursorColumn(), c.column) << c.name;
  }
}

TEST_F(FileSelectorTest, TheNameFieldKeys) {
  const struct {
    const char* name;
    std::vector<std::string> keys;  // Enter is added
    const char* result;
  } cases[] = {
      {"backspace", {"=ABCD", "Left", "Left", "Backspace"}, "C:\\ACD"},
      {"delete", {"=ABCD", "Left", "Left", "Del"}, "C:\\ABD"},
      {"backspace at the start", {"Backspace", "=X"}, "C:\\X"},
      {"left stops at the start", {"=AB", "Left", "Left", "Left", "=X"}, "C:\\XB"},
      {"the last cell is overwritten", {"=ABCDEFGHIJKLMN"}, "C:\\ABCDEFGHIJKN"},
      {"leading blanks are kept", {"Right", "Right", "=AB"}, "C:\\  AB"},
      {"only blanks", {"=  "}, ""},
      {"typing elsewhere is ignored", {"=AB", "Tab", "=CD", "Shift+Tab", "=X"}, "C:\\XB"},
      {"a tilde and a function key", {"=A~", "F3", "Up"}, "C:\\A~"},
  };
  for (const auto& c : cases) {
    Play(pc.fe(), c.keys);
    pc.fe().Key("Enter");
    EXPECT_EQ(Select(), c.result) << c.name;
  }
}

TEST_F(FileSelectorTest, KeysWaitingTogetherAreAllTyped) {
  pc.fe().Burst("ab").Burst("c\r");
  EXPECT_EQ(Select(), "C:\\abc");
}

TEST_F(FileSelectorTest, AClickInTheNameFieldPlacesTheCursor) {
  UseMouse();
  pc.fe().Type("ABCDE").ClickCell(14, 4).Type("X").Key("Enter");
  EXPECT_EQ(Select(), "C:\\ABXDE");
  // A click on the path line beside the field changes nothing.
  pc.fe().Type("AB").ClickCell(40, 4).Type("C").Key("Enter");
  EXPECT_EQ(Select(), "C:\\ABC");
}

TEST_F(FileSelectorTest, AFirstIndexBeyondAShorterListingStartsAgainAtTheTop) {
  for (int i = 1; i <= 25; ++i) {
    std::ostringstream name;
    name << 'D' << (i < 10 ? "0" : "") << i;
    MakeDir(name.str());
  }
  // Page Down in the directory list: D22 highlighted; entering it lists ".."
  // alone, which the kept first index 22 would not show.
  pc.fe().Key("Tab").Key("PgDn").Key("Enter");
  RunUntilScriptEnds();
  EXPECT_EQ(Cells(32, 4, 12), "C:\\D22\\*.DAT");
  EXPECT_EQ(DirRow(6), Padded(".."));
  EXPECT_EQ(textScreen().Attr(5, 31), 0x70);
  // ".." leads back to the root, whose listing the first index 1 fits.
  ASSERT_EQ(dosFs().ChDir("C:\\"), 0);
  pc.fe().Key("Tab").Key("PgDn").Key("Enter").Key("Enter").Key("Esc");
  Select();
  EXPECT_EQ(Cells(32, 4, 8), "C:\\*.DAT");
  EXPECT_EQ(DirRow(6), Padded("D01"));
  EXPECT_EQ(pc.fe().Bells(), 0);
}

TEST(SelectorPathText, LongPathsAreShortenedAfterTheirFirstThreeCharacters) {
  const struct {
    const char* directory;
    const char* pattern;
    const char* text;
  } cases[] = {
      {"C:\\", "*.DAT", "C:\\*.DAT"},
      {"C:\\DATA", "*.DAT", "C:\\DATA\\*.DAT"},
      // 40 characters fit.
      {"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDD", "*.DAT",
       "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDD\\*.DAT"},
      {"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDD", "*.DAT",
       "C:\\...BBBBBBBB\\CCCCCCCC\\DDDDD\\*.DAT"},
      {"D:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE", "*.COE",
       "D:\\...CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\*.COE"},
      {"C:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K\\L\\M\\N\\O\\P\\Q\\R\\S\\T", "*.*",
       "C:\\...F\\G\\H\\I\\J\\K\\L\\M\\N\\O\\P\\Q\\R\\S\\T\\*.*"},
  };
  for (const auto& c : cases) {
    const std::string text = SelectorPathText(c.directory, c.pattern);
    EXPECT_EQ(text, c.text) << c.directory;
    EXPECT_LE(text.size(), 40u) << c.directory;
  }
  // A pattern too long for the line is cut, never written past it.
  EXPECT_EQ(SelectorPathText("C:\\DATA", std::string(50, '?')).size(), 40u);
}

TEST(DriveReady, OnlyMappedDrivesWithTheirDirectoryAreReady) {
  HeadlessPc pc;
  EXPECT_TRUE(DriveReady(3));
  EXPECT_FALSE(DriveReady(2));
  EXPECT_FALSE(DriveReady(0));
  EXPECT_FALSE(DriveReady(6));
  fs::create_directory(pc.dir() + "/DATA");
  ASSERT_EQ(dosFs().ChDir("C:\\DATA"), 0);
  fs::remove(pc.dir() + "/DATA");
  EXPECT_FALSE(DriveReady(3));
  EXPECT_EQ(dosFs().CurrentDrive(), 2);
}

TEST_F(FileSelectorTest, ADirectoryThatCannotBeReadBeepsAndTheDialogStays) {
  // Root reads every directory: the case exists only for other users.
  if (::geteuid() == 0) GTEST_SKIP() << "root can read every directory";
  UseMouse();
  MakeDir("DATA/FERME");
  MakeFile("DATA/ESSAI.DAT");
  ASSERT_EQ(dosFs().ChDir("C:\\DATA"), 0);
  fs::permissions(pc.dir() + "/DATA/FERME", fs::perms::none);
  pc.fe().ClickCell(32, 7).Key("Esc");
  Select();
  fs::permissions(pc.dir() + "/DATA/FERME", fs::perms::owner_all);
  EXPECT_EQ(pc.fe().Bells(), 1);
  EXPECT_EQ(Cells(32, 4, 13), "C:\\DATA\\*.DAT");
  EXPECT_EQ(FileRow(6), Padded("ESSAI.DAT"));
  EXPECT_EQ(DirRow(7), Padded("FERME"));
  EXPECT_EQ(dosFs().GetDir(2), "C:\\DATA");
}

// A front-end that removes a directory once the dialog is on the screen, as
// another program (or the user in another window) may do meanwhile.
class VanishingFrontend : public HeadlessFrontend {
 public:
  std::string doomed;  // host directory
  void Pump(Machine& machine, uint64_t idle_polls) override {
    const bool dialog_shown = machine.text().Char(2, 10) == 0xDA;
    if (!doomed.empty() && dialog_shown) {
      fs::remove_all(doomed);
      doomed.clear();
    }
    HeadlessFrontend::Pump(machine, idle_polls);
  }
};

class VanishingDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    char name[] = "/tmp/korvelan-selector-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    root = name;
    machine = std::make_unique<Machine>(frontend);
    machine->fs().MapDrive(2, root);
    machine->fs().SetCurrentDrive(2);
    frontend.SetMousePresent(true);
  }
  void TearDown() override {
    machine.reset();
    fs::remove_all(root);
  }
  std::string Select() {
    std::string result = "avant";
    EXPECT_TRUE(RunScript([&] { FileSelector(kTitle, "*.DAT", 0x0F, result); }));
    return result;
  }
  VanishingFrontend frontend;
  std::unique_ptr<Machine> machine;
  std::string root;
};

TEST_F(VanishingDirectoryTest, AVanishedSubdirectoryBeepsAndTheListIsReadAgain) {
  fs::create_directories(root + "/GONE");
  fs::create_directories(root + "/STAYS");
  frontend.doomed = root + "/GONE";
  frontend.ClickCell(32, 6).Key("Esc");
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(frontend.Bells(), 1);
  EXPECT_EQ(Cells(32, 4, 8), "C:\\*.DAT");
  EXPECT_EQ(DirRow(6), Padded("STAYS"));
  EXPECT_EQ(DirRow(7), Padded(""));
}

TEST_F(VanishingDirectoryTest, AVanishedCurrentDirectoryGivesWayToItsParent) {
  fs::create_directories(root + "/DATA/SUB");
  WriteFile(root + "/RACINE.DAT");
  ASSERT_EQ(machine->fs().ChDir("C:\\DATA"), 0);
  frontend.doomed = root + "/DATA";
  // SUB, then the name field.
  frontend.ClickCell(32, 7).ClickCell(12, 4).Type("N").Key("Esc");
  EXPECT_EQ(Select(), "C:\\N");
  EXPECT_EQ(frontend.Bells(), 1);
  EXPECT_EQ(FileRow(6), Padded("RACINE.DAT"));
  EXPECT_EQ(machine->fs().CurrentDrive(), 2);
}

std::string ReadGolden(const std::string& name) {
  std::ifstream in(std::string(KORVELAN_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// KORVELAN_UPDATE_GOLDEN=1 writes the golden files from the current screen.
void CompareWithGolden(const std::string& name, const std::string& actual) {
  if (std::getenv("KORVELAN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(std::string(KORVELAN_GOLDEN_DIR) + "/" + name, std::ios::binary) << actual;
    return;
  }
  const std::string expected = ReadGolden(name);
  EXPECT_EQ(actual, expected) << "expected:\n" << expected << "actual:\n" << actual;
}

TEST_F(FileSelectorTest, TheLoadDialogMatchesTheGoldenScreen) {
  MakeDir("MESURES/ARCHIVES");
  MakeDir("MESURES/BRUTES");
  for (int i = 1; i <= 21; ++i) {
    std::ostringstream name;
    name << "ESSAI" << (i < 10 ? "0" : "") << i << ".DAT";
    MakeFile("MESURES/" + name.str());
  }
  ASSERT_EQ(dosFs().ChDir("C:\\MESURES"), 0);
  // The third file picked with the keys.
  pc.fe().Key("Tab").Key("Down").Key("Down");
  RunUntilScriptEnds();
  CompareWithGolden("file_selector_load.txt", DumpScreen(textScreen()));
  CompareWithGolden("file_selector_load.attr", DumpAttributes(textScreen()));
}

}  // namespace
}  // namespace korvelan
