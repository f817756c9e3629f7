// The bitmap file byte for byte in both layouts, the commands of the main
// menu, the progress bars, and every way the export can be refused.

#include "output/BitmapExport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "output/PageImage.h"
#include "output/PageRaster.h"
#include "output_fixture.h"
#include "page_pixels.h"
#include "plot/GraphicsMode.h"
#include "plot/PlotFunction.h"
#include "plot/PlotInput.h"

namespace korvelan {
namespace {

bool NoTemporaryFile(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().rfind(".korvelan-", 0) == 0) return false;
  return true;
}

class BitmapTest : public OutputTest {
 protected:
  std::string File() { return pc.HostFile(kBitmapFileName); }
  bool FileExists() { return std::ifstream(File()).good(); }
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The file the page must give, worked out from the page's dots: in H the
  // rows are the page columns from 1, each page line two pixels wide; in V
  // the rows are the page lines from the last, each written twice. Pixels
  // past the page are white.
  std::string ExpectedFile(BitmapLayout layout) {
    PageImage page(ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
    const PageDots dots = ComputePageDots(page);
    const auto header = BitmapHeader(layout);
    std::string out(header.begin(), header.end());
    auto row = [&out](size_t bytes, auto black) {
      for (size_t b = 0; b < bytes; ++b) {
        unsigned v = 0xFF;
        for (size_t bit = 0; bit < 8; ++bit)
          if (black(b * 8 + bit)) v &= ~(0x80u >> bit);
        out.push_back(static_cast<char>(v));
      }
    };
    if (layout == BitmapLayout::kHorizontal) {
      for (size_t column = 0; column < 800; ++column)
        row(172, [&](size_t p) { return p < 1360 && dots[p / 2][column]; });
    } else {
      for (size_t j = 0; j < 1360; ++j)
        row(100, [&](size_t p) { return static_cast<bool>(dots[679 - j / 2][p]); });
    }
    return out;
  }
  // A report on the text screen: its lines, then "taper une touche".
  void ExpectReport(std::initializer_list<std::string> lines) {
    int row = 1;
    for (const std::string& line : lines) EXPECT_EQ(ScreenLine(textScreen(), row++), line);
    EXPECT_EQ(ScreenLine(textScreen(), row), "taper une touche");
  }
};

TEST_F(BitmapTest, HorizontalFileIsThePageTurned) {
  const std::string expected = ExpectedFile(BitmapLayout::kHorizontal);
  ASSERT_TRUE(RunScript([] { ExportBitmap('H', false); }));
  const std::string file = ReadFile(File());
  ASSERT_EQ(file.size(), 137662u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_TRUE(file == expected) << "the horizontal bitmap differs from the page";
  // Page column 1 is the first stored row: there only the signature block's
  // edge is black, along bands 20..48 (page lines 134..336).
  const std::string first = file.substr(62, 172);
  EXPECT_EQ(static_cast<uint8_t>(first[2 * 200 / 8]), 0x00);
  EXPECT_EQ(static_cast<uint8_t>(first[2 * 100 / 8]), 0xFF);
  EXPECT_EQ(TheRasterHeap().Used(), 0);
}

TEST_F(BitmapTest, VerticalFileDoublesEveryPageLine) {
  const std::string expected = ExpectedFile(BitmapLayout::kVertical);
  ASSERT_TRUE(RunScript([] { ExportBitmap('V', false); }));
  const std::string file = ReadFile(File());
  ASSERT_EQ(file.size(), 136062u);
  EXPECT_TRUE(file == expected) << "the vertical bitmap differs from the page";
  for (size_t j = 0; j < 1360; j += 2)
    ASSERT_EQ(file.substr(62 + j * 100, 100), file.substr(62 + (j + 1) * 100, 100)) << j;
  EXPECT_EQ(TheRasterHeap().Used(), 0);
}

TEST_F(BitmapTest, AnExistingFileIsReplaced) {
  std::ofstream(File(), std::ios::binary) << std::string(200000, 'x');
  ASSERT_TRUE(RunScript([] { ExportBitmap('V', false); }));
  EXPECT_EQ(ReadFile(File()).size(), 136062u);
}

TEST_F(BitmapTest, CommandsAskFirstAndOnlyOExports) {
  struct Case {
    char layout;
    const char* answer;
    bool exports;
  };
  const Case cases[] = {{'H', "n", false},  {'V', "Esc", false}, {'H', "right", false},
                        {'V', "\r", false}, {'H', "o", true},    {'V', "O", true},
                        {'H', "left", true}};
  for (const Case& c : cases) {
    ::unlink(File().c_str());
    Answer(c.answer);
    ASSERT_TRUE(RunScript([&] { BitmapCommand(c.layout); })) << c.answer;
    const std::string title = c.layout == 'H'
                                  ? "SORTIE GRAPHIQUE VERS FICHIER BITMAP HORIZONTAL EN COURS"
                                  : "SORTIE GRAPHIQUE VERS FICHIER BITMAP VERTICAL EN COURS";
    EXPECT_EQ(ScreenLine(textScreen(), 12), std::string(9, ' ') + title) << c.answer;
    EXPECT_EQ(ScreenLine(textScreen(), 13),
              std::string(26, ' ') +
                  (c.exports ? "VEUILLEZ PATIENTER SVP .." : "Confirmez vous ? O/N [N]:"))
        << c.answer;
    EXPECT_EQ(FileExists(), c.exports) << c.answer;
  }
}

TEST_F(BitmapTest, TextProgressFillsBothBars) {
  // Row 20: two bands to a character; row 21: the rows written, whose last
  // character is half full in H and full in V.
  const std::string bar = "▐" + [] {
    std::string s;
    for (int i = 0; i < 48; ++i) s += "█";
    return s;
  }();
  for (char layout : {'H', 'V'}) {
    ASSERT_TRUE(RunScript([&] { ExportBitmap(layout, false); }));
    EXPECT_EQ(ScreenLine(textScreen(), 20), std::string(9, ' ') + bar + "▌") << layout;
    EXPECT_EQ(ScreenLine(textScreen(), 21), std::string(9, ' ') + bar + (layout == 'H' ? "▌" : "█"))
        << layout;
  }
}

TEST_F(BitmapTest, CommandsUseTheAutomaticScaleNotTheZoomedOne) {
  const std::string automatic = ExpectedFile(BitmapLayout::kVertical);
  Zoom();
  ASSERT_NE(ExpectedFile(BitmapLayout::kVertical), automatic);
  Answer("o");
  ASSERT_TRUE(RunScript([] { BitmapCommand('V'); }));
  EXPECT_TRUE(ReadFile(File()) == automatic);
}

TEST_F(BitmapTest, TooLittleMemoryIsReported) {
  struct Case {
    char layout;
    int64_t heap;
    const char* report;
  };
  const Case cases[] = {
      {'H', 100000, "Il y a 100000 octets disponibles et on en veut 137600"},
      {'V', 67999, "Il y a 67999 octets disponibles et on en veut 68000"},
      // Enough for the bytes but not for the blocks they come in.
      {'H', 138000, "Il y a 138000 octets disponibles et on en veut 137600"},
  };
  for (const Case& c : cases) {
    TheRasterHeap().SetSize(c.heap);
    pc.fe().Key("Enter");
    ASSERT_TRUE(RunScript([&] { ExportBitmap(c.layout, false); })) << c.heap;
    ExpectReport({"Allocation memoire impossible", c.report});
    EXPECT_FALSE(FileExists()) << c.heap;
    EXPECT_EQ(TheRasterHeap().Used(), 0) << c.heap;
  }
}

TEST_F(BitmapTest, DriveWithoutADiskIsReported) {
  App().DefaultDrive = 'D';  // not mapped
  pc.fe().Key("Enter");
  ASSERT_TRUE(RunScript([] { ExportBitmap('H', false); }));
  ExpectReport({"Disque non present ou protege"});
  EXPECT_EQ(TheRasterHeap().Used(), 0);
  EXPECT_FALSE(FileExists());
}

TEST_F(BitmapTest, FullDiskIsReportedAndLeavesNoFile) {
  const std::string mount_point = pc.dir() + "/small";
  ASSERT_EQ(::mkdir(mount_point.c_str(), 0755), 0);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here";
  pc.machine().fs().MapDrive(3, mount_point);
  App().DefaultDrive = 'D';
  pc.fe().Key("Enter");
  const bool returned = RunScript([] { ExportBitmap('V', false); });
  const bool left_behind = std::ifstream(mount_point + "/" + kBitmapFileName).good();
  ::umount(mount_point.c_str());
  ASSERT_TRUE(returned);
  ExpectReport({"Espace disque insuffisant"});
  EXPECT_FALSE(left_behind);
  EXPECT_EQ(TheRasterHeap().Used(), 0);
}

TEST_F(BitmapTest, FailedWriteIsReportedAndLeavesNoFile) {
  // Files may not grow beyond 100000 bytes: the rows fail on the way.
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  auto previous_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  pc.fe().Key("Enter");
  const bool returned = RunScript([] { ExportBitmap('H', false); });
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, previous_handler);
  ASSERT_TRUE(returned);
  ExpectReport({"Erreur d'ecriture du fichier KORVELAN.BMP"});
  EXPECT_FALSE(FileExists());
  EXPECT_EQ(TheRasterHeap().Used(), 0);
}

TEST_F(BitmapTest, FromTheViewerProgressIsDrawnAtTheTopRight) {
  struct Case {
    char layout;
    int last_row_line;  // x of the last line of the second bar
  };
  const Case cases[] = {{'H', 540 + 96}, {'V', 540 + 97}};
  for (const Case& c : cases) {
    OpenGraphics();
    crt().ClrScr();
    ASSERT_TRUE(RunScript([&] { ExportBitmap(c.layout, true); }));
    const Graph& g = graph();
    // The boxes: their bottoms and sides.
    for (int x = 539; x <= 639; ++x) {
      EXPECT_NE(g.Pixel(x, 8), 0) << x;
      EXPECT_NE(g.Pixel(x, 16), 0) << x;
    }
    for (int y = 0; y <= 16; ++y) {
      EXPECT_NE(g.Pixel(539, y), 0) << y;
      EXPECT_NE(g.Pixel(639, y), 0) << y;
    }
    // One line per band from x 540, one per step of the rows from x 540.
    for (int x = 540; x <= 636; ++x) EXPECT_NE(g.Pixel(x, 0), 0) << x;
    EXPECT_EQ(g.Pixel(637, 0) | g.Pixel(638, 0), 0);
    for (int x = 540; x <= c.last_row_line; ++x) EXPECT_NE(g.Pixel(x, 9), 0) << x;
    EXPECT_EQ(g.Pixel(c.last_row_line + 1, 9), 0);
    EXPECT_EQ(ScreenLine(textScreen(), 20), "") << "nothing on the text screen";
    EXPECT_TRUE(FileExists());
    CloseGraphics();
  }
}

TEST_F(BitmapTest, FromTheViewerAFailureComesBackToGraphics) {
  OpenGraphics();
  TheRasterHeap().SetSize(1000);
  pc.fe().Key("Enter");
  ASSERT_TRUE(RunScript([] { ExportBitmap('V', true); }));
  ExpectReport(
      {"Allocation memoire impossible", "Il y a 1000 octets disponibles et on en veut 68000"});
  EXPECT_TRUE(graph().Active());
  CloseGraphics();
}

// The disk fails on the way (full, flush, close, rename): the old picture
// stays whole, no temporary file is left, the export's message is shown.
TEST_F(BitmapTest, TheOldPictureStaysWholeWhenTheDiskFails) {
  struct Fault {
    const char* name;
    DosWriteFaults faults;
  };
  const Fault faults[] = {
      {"disk full at the header", {.bytes_left = 10}},
      {"disk full in the rows", {.bytes_left = 100000}},
      {"flush fails", {.sync_fails = true}},
      {"close fails", {.close_fails = true}},
      {"rename fails", {.rename_fails = true}},
  };
  const std::string old_picture(1000, 'p');
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    std::ofstream(File(), std::ios::binary) << old_picture;
    ASSERT_EQ(::chmod(File().c_str(), 0640), 0);
    pc.machine().fs().SetWriteFaults(f.faults);
    pc.fe().Key("Enter");
    ASSERT_TRUE(RunScript([] { ExportBitmap('H', false); }));
    ExpectReport({"Erreur d'ecriture du fichier KORVELAN.BMP"});
    EXPECT_EQ(ReadFile(File()), old_picture);
    EXPECT_TRUE(NoTemporaryFile(pc.dir()));
    EXPECT_EQ(TheRasterHeap().Used(), 0);
  }
  // A disk that works again: the picture is replaced, its permissions kept.
  pc.machine().fs().SetWriteFaults({});
  ASSERT_TRUE(RunScript([] { ExportBitmap('H', false); }));
  EXPECT_EQ(ReadFile(File()).size(), 137662u);
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(BitmapTest, AReadOnlyPictureIsNotReplaced) {
  std::ofstream(File(), std::ios::binary) << "ancien";
  ASSERT_EQ(::chmod(File().c_str(), 0444), 0);
  pc.fe().Key("Enter");
  ASSERT_TRUE(RunScript([] { ExportBitmap('V', false); }));
  ExpectReport({"Disque non present ou protege"});
  EXPECT_EQ(ReadFile(File()), "ancien");
}

}  // namespace
}  // namespace korvelan
