// The title screen, the help viewer's pages and the drive question.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/headless/Headless.h"
#include "platform/Cp437.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "ui/DriveSetting.h"
#include "ui/HelpViewer.h"
#include "ui/Input.h"
#include "ui/TitleScreen.h"

namespace korvelan {
namespace {

// Checks what the title screen, the help viewer and the drive question put on the emulated screen,
// and which input ends them. Line reads one screen row, counted from 1. The fixtures' Run starts
// the command from its beginning against the script queued so far; it returns true when the
// command ended and false when the command was still waiting after the script ran out. The screen
// then keeps the page it was waiting on, so many tests expect false and read the rows afterwards.
std::string Line(int row) {
  return ScreenLine(textScreen(), row);
}

TEST(TitleScreenTest, BannerVersionAndSubtitleAreInTheirPlaces) {
  HeadlessPc pc;
  // Leftover text on row 5, which the title does not use, so the check of that row further down
  // proves that the screen is cleared first.
  crt().GotoXY(5, 5);
  crt().Write("reste");
  TitleScreen();
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(kTitleBanner[i].size(), 64u);
    for (char c : kTitleBanner[i]) {
      // Plain char may be signed, and a block code such as 0xDB would then be negative and match
      // none of these constants.
      const uint8_t b = static_cast<uint8_t>(c);
      EXPECT_TRUE(b == ' ' || b == 0xDB || b == 0xDF || b == 0xDC) << int(b);
    }
    EXPECT_EQ(Line(8 + i), std::string(7, ' ') + Cp437ToUtf8(kTitleBanner[i]));
  }
  EXPECT_EQ(Line(13), std::string(27, ' ') + "V E R S I O N   8 . 7 1");
  EXPECT_EQ(Line(15), std::string(8, ' ') +
                          "APPROXIMATION D'UNE FONCTION PAR LA METHODE DES MOINDRES CARRES");
  EXPECT_EQ(Line(5), "");
  EXPECT_EQ(Line(12), "");
}

class HelpViewerTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void WriteHelp(int lines, const std::string& first_line = "") {
    // Binary mode keeps the written CR LF as it is on every host. With zero lines the file still
    // exists but is empty, which is a different case from a missing file.
    std::ofstream out(pc.HostFile("KORVELAN.AID"), std::ios::binary);
    for (int i = 1; i <= lines; ++i)
      out << (i == 1 && !first_line.empty() ? first_line : "Ligne " + std::to_string(i)) << "\r\n";
  }
  bool Run() {
    return RunScript([] { HelpViewer(); });
  }
  HeadlessPc pc;
};

TEST_F(HelpViewerTest, FortyFiveLinesArePagesOfTwentyTwentyAndFive) {
  WriteHelp(45);
  // With k keys the viewer shows page k + 1 and waits there.
  struct Page {
    int first, count;
  };
  const Page pages[] = {{1, 20}, {21, 20}, {41, 5}};
  for (int keys = 0; keys < 3; ++keys) {
    for (int k = 0; k < keys; ++k) pc.fe().Type("x");
    EXPECT_FALSE(Run());
    const Page& page = pages[keys];
    for (int r = 1; r <= page.count; ++r)
      EXPECT_EQ(Line(r), "Ligne " + std::to_string(page.first + r - 1)) << keys;
    // On the third page rows 6 to 21 must be blank, so nothing of the full page before it may
    // remain.
    for (int r = page.count + 1; r <= 21; ++r) EXPECT_EQ(Line(r), "") << keys << " " << r;
    EXPECT_EQ(Line(22), std::string(31, ' ') + "Taper une touche") << keys;
  }
  // Three waits in all: the third key ends the viewer.
  pc.fe().Type("x").Type("x").Type("x");
  EXPECT_TRUE(Run());
}

TEST_F(HelpViewerTest, AClickAlsoTurnsThePage) {
  WriteHelp(25);
  pc.fe().SetMousePresent(true);
  DetectMouse();
  pc.fe().ClickCell(10, 10, 2);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(1), "Ligne 21");
}

TEST_F(HelpViewerTest, AnEmptyFileShowsTheFinalPromptAtOnce) {
  WriteHelp(0);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(1), "");
  EXPECT_EQ(Line(22), std::string(31, ' ') + "Taper une touche");
  pc.fe().Type("x");
  EXPECT_TRUE(Run());
}

TEST_F(HelpViewerTest, OnlyTheFirst80CharactersOfALineAreShown) {
  // The first line is 85 characters long. Its tail must not wrap into row 2, where "Ligne 2" has
  // no 'b' of its own that could hide the mistake.
  WriteHelp(2, std::string(80, 'a') + "bcdef");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(1), std::string(80, 'a'));
  EXPECT_EQ(ScreenLine(textScreen(), 2).find('b'), std::string::npos);
}

TEST_F(HelpViewerTest, WithoutAFileHereTheCopyInstalledWithTheProgramIsShown) {
  std::string installed = pc.dir() + "/installed";
  std::filesystem::create_directory(installed);
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // viewer opens the file.
  std::ofstream(installed + "/KORVELAN.AID", std::ios::binary) << "Guide installe\r\n";
  dosFs().SetProgramFileDirs({installed});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(1), "Guide installe");
}

TEST_F(HelpViewerTest, AMissingFileIsSaidAndWaitedFor) {
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(1), "Fichier AIDE non trouve");
  EXPECT_EQ(Line(2), "Taper une touche");
  pc.fe().Type("x");
  EXPECT_TRUE(Run());
}

TEST(HelpFileTest, TheShippedHelpFileIsCp437WithShortLines) {
  std::ifstream in(std::string(KORVELAN_SOURCE_DATA_DIR) + "/KORVELAN.AID", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    // getline removes the LF and keeps the CR, so even a blank line holds one character here. The
    // test must stop on an empty string, because back() and pop_back() below need at least one
    // character.
    ASSERT_FALSE(line.empty()) << "line " << count << " does not end with CR LF";
    EXPECT_EQ(line.back(), '\r') << "line " << count;
    line.pop_back();
    EXPECT_LE(line.size(), 79u) << "line " << count;
    for (char c : line) EXPECT_GE(static_cast<uint8_t>(c), 0x20) << "line " << count;
  }
  EXPECT_GT(count, 100);
}

class DriveSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    // Set after the reset, so each test starts from drive A whatever the reset leaves.
    App().DefaultDrive = 'A';
  }
  bool Run() {
    return RunScript([] { DriveSetting(); });
  }
  HeadlessPc pc;
};

TEST_F(DriveSettingTest, TheQuestionShowsTheCurrentDrive) {
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(1), "Lecteur ou se trouvent les fichiers par defaut : A");
  EXPECT_EQ(Line(2), "");
  EXPECT_EQ(Line(3), "Lecteur Desire : [A]");
}

TEST_F(DriveSettingTest, OnlyALetterAToEChangesTheDrive) {
  struct Case {
    const char* key;  // a named key, or one character typed
    char drive;
  };
  // F is the first letter past the range. Keys that are refused still end the question; they just
  // leave A in place.
  const Case cases[] = {{"c", 'C'},     {"E", 'E'},   {"b", 'B'}, {"F", 'A'},
                        {"Enter", 'A'}, {"Esc", 'A'}, {"1", 'A'}, {"F3", 'A'}};
  for (const Case& c : cases) {
    App().DefaultDrive = 'A';
    pc.fe().Wait(10);  // typed once the question is on the screen
    if (std::string(c.key).size() == 1)
      pc.fe().Type(c.key);
    else
      pc.fe().Key(c.key);
    EXPECT_TRUE(Run()) << c.key;
    EXPECT_EQ(App().DefaultDrive, c.drive) << c.key;
  }
}

TEST_F(DriveSettingTest, AKeyWaitingBeforeTheQuestionIsNotTheAnswer) {
  // This key goes straight into the keyboard buffer, while the scripted one comes after a wait.
  // Ending on E rather than D shows that the buffer is emptied before the answer is read.
  keyboard().PushChar('d');  // typed ahead, before the command ran
  pc.fe().Wait(10).Type("e");
  EXPECT_TRUE(Run());
  EXPECT_EQ(App().DefaultDrive, 'E');
}

TEST_F(DriveSettingTest, AClickKeepsTheDrive) {
  pc.fe().SetMousePresent(true);
  DetectMouse();
  pc.fe().ClickCell(3, 3, 1);
  EXPECT_TRUE(Run());
  EXPECT_EQ(App().DefaultDrive, 'A');
}

}  // namespace
}  // namespace korvelan
