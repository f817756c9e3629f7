// The printer stream byte for byte, and the print command from the menu:
// its screens, its answers, its scale and a printer that refuses the page.

#include "output/PrintCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/PageImage.h"
#include "output_fixture.h"
#include "plot/GraphicsMode.h"
#include "plot/PlotFunction.h"
#include "plot/PlotInput.h"

namespace korvelan {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

class PrintTest : public OutputTest {
 protected:
  const Bytes& Printed() { return pc.machine().printer().Recorded(); }
  // The stream a page must give with these control strings: the start
  // string, then per band the band string, every cell (26 as 27) followed by
  // 0, CR LF; then 27 64.
  Bytes ExpectedStream(const Bytes& start, const Bytes& band_start) {
    PageImage page(ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
    page.PreparePageTexts();
    Bytes out = start;
    for (int band = 1; band <= kPageBands; ++band) {
      page.PrepareBand(band);
      out.insert(out.end(), band_start.begin(), band_start.end());
      for (int column = 1; column <= kPageColumns; ++column) {
        const uint8_t cell = page.PageByte(band, column);
        out.push_back(cell == 26 ? 27 : cell);
        out.push_back(0);
      }
      out.push_back(13);
      out.push_back(10);
    }
    out.push_back(27);
    out.push_back(64);
    return out;
  }
};

TEST_F(PrintTest, DefaultSetUpFramesEveryBand) {
  // Without "confprin.def" the start-up writes it with the defaults.
  LoadPrinterSetup();
  ASSERT_TRUE(RunScript(PrintGraph));
  const Bytes& out = Printed();
  const Bytes start = {27, 64, 27, 65, 7, 27, 108, 4};
  const Bytes band_start = {27, 90, 64, 6};
  ASSERT_EQ(out.size(), 8u + 97u * (4 + 1600 + 2) + 2);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), start);
  for (size_t band = 0; band < 97; ++band) {
    const size_t at = 8 + band * 1606;
    ASSERT_EQ(Bytes(out.begin() + at, out.begin() + at + 4), band_start) << band + 1;
    for (size_t i = 0; i < 800; ++i) ASSERT_EQ(out[at + 4 + 2 * i + 1], 0) << band + 1;
    ASSERT_EQ(out[at + 1604], 13) << band + 1;
    ASSERT_EQ(out[at + 1605], 10) << band + 1;
  }
  EXPECT_EQ(out[out.size() - 2], 27);
  EXPECT_EQ(out[out.size() - 1], 64);
  EXPECT_EQ(out, ExpectedStream(start, band_start));
}

TEST_F(PrintTest, EditedLinesAreSentUnchangedAndOnlyLinesOneAndTwo) {
  App().PrinterSetup = {"\x1b@start", std::string("B\xff\x01 band", 8), "THIRD", "FOURTH"};
  ASSERT_TRUE(RunScript(PrintGraph));
  EXPECT_EQ(Printed(), ExpectedStream(Of("\x1b@start"), Of(std::string("B\xff\x01 band", 8))));
  // Empty lines send nothing at all.
  pc.machine().printer().ClearRecorded();
  App().PrinterSetup = {"", "", "", ""};
  ASSERT_TRUE(RunScript(PrintGraph));
  EXPECT_EQ(Printed().size(), 97u * 1602 + 2);
}

TEST_F(PrintTest, ByteTwentySixIsSentAsTwentySeven) {
  // The first dot column of "Q" is 1A: in the title, "F(X)=SQRT(X)" has it
  // at position 7, band 26, column 785.
  App().FormulaText = "SQRT(X)";
  ASSERT_TRUE(RunScript(PrintGraph));
  const Bytes& out = Printed();
  ASSERT_EQ(out.size(), 8u + 97u * 1606 + 2);
  EXPECT_EQ(out[8 + 25 * 1606 + 4 + 2 * (785 - 1)], 27);
  for (size_t band = 0; band < 97; ++band)
    for (size_t i = 0; i < 800; ++i) ASSERT_NE(out[8 + band * 1606 + 4 + 2 * i], 26);
}

TEST_F(PrintTest, CommandAsksFirstAndOnlyOPrints) {
  struct Case {
    const char* answer;
    bool prints;
  };
  const Case cases[] = {{"n", false},  {"Esc", false}, {"right", false}, {"x", false},
                        {"\r", false}, {"o", true},    {"O", true},      {"left", true}};
  for (const Case& c : cases) {
    pc.machine().printer().ClearRecorded();
    Answer(c.answer);
    ASSERT_TRUE(RunScript(PrintCommand)) << c.answer;
    EXPECT_EQ(ScreenLine(textScreen(), 12), std::string(24, ' ') + "IMPRESSION GRAPHIQUE EN COURS")
        << c.answer;
    EXPECT_EQ(ScreenLine(textScreen(), 13),
              std::string(26, ' ') +
                  (c.prints ? "VEUILLEZ PATIENTER SVP .." : "Confirmez vous ? O/N [N]:"))
        << c.answer;
    EXPECT_EQ(Printed().empty(), !c.prints) << c.answer;
  }
}

TEST_F(PrintTest, CommandUsesTheAutomaticScaleNotTheZoomedOne) {
  const Bytes automatic = ExpectedStream(Of(App().PrinterSetup[0]), Of(App().PrinterSetup[1]));
  Zoom();
  const Bytes zoomed = ExpectedStream(Of(App().PrinterSetup[0]), Of(App().PrinterSetup[1]));
  ASSERT_NE(zoomed, automatic);
  Answer("o");
  ASSERT_TRUE(RunScript(PrintCommand));
  EXPECT_EQ(Printed(), automatic);
}

TEST_F(PrintTest, RefusedPageIsReportedAndNotContinued) {
  Printer& p = pc.machine().printer();
  p.SetSinkEnabled(true);
  p.SetTarget(pc.dir() + "/no-such-folder/printer");
  Answer("o");
  pc.fe().Key("Enter");
  ASSERT_TRUE(RunScript(PrintCommand));
  EXPECT_EQ(ScreenLine(textScreen(), 1), "Erreur d'ecriture sur l'imprimante");
  EXPECT_EQ(ScreenLine(textScreen(), 2), "taper une touche");
  EXPECT_EQ(Printed().size(), 8u);  // the start string only
  EXPECT_TRUE(pc.fe().ScriptEmpty());

  // From the viewer's graphics screen: reported in text mode, then back.
  p.ClearRecorded();
  OpenGraphics();
  pc.fe().Key("Enter");
  ASSERT_TRUE(RunScript(PrintGraph));
  EXPECT_EQ(ScreenLine(textScreen(), 1), "Erreur d'ecriture sur l'imprimante");
  EXPECT_TRUE(graph().Active());
  EXPECT_FALSE(RunScript(PrintGraph)) << "waits for a key";
  CloseGraphics();
}

TEST_F(PrintTest, APageThatFailsAsItEndsIsReported) {
  const struct {
    const char* name;
    const char* target;
    DosWriteFaults faults;
  } cases[] = {
      {"a spooler that ends with an error", "|cat > /dev/null; exit 3", {}},
      {"the page file not put in place", "", {.rename_fails = true}},
  };
  // The default page file is in the folder the program started in.
  struct StartedInPcDir {
    explicit StartedInPcDir(const std::string& dir) { std::filesystem::current_path(dir); }
    ~StartedInPcDir() { std::filesystem::current_path(before); }
    std::filesystem::path before = std::filesystem::current_path();
  } started(pc.dir());
  Printer& p = pc.machine().printer();
  p.SetSinkEnabled(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    p.SetTarget(c.target);
    p.SetWriteFaults(c.faults);
    p.ClearRecorded();
    pc.fe().Key("Enter");
    ASSERT_TRUE(RunScript(PrintGraph));
    EXPECT_EQ(ScreenLine(textScreen(), 1), "Erreur d'ecriture sur l'imprimante");
    EXPECT_EQ(Printed().size(), 8u + 97u * 1606 + 2) << "the whole page went out";
    EXPECT_TRUE(pc.fe().ScriptEmpty());
  }
  EXPECT_FALSE(std::filesystem::exists(pc.HostFile("KORVELAN.PRN")));
  // A job that goes through says nothing.
  p.SetWriteFaults({});
  crt().ClrScr();
  ASSERT_TRUE(RunScript(PrintGraph));
  EXPECT_EQ(ScreenLine(textScreen(), 1), "");
  EXPECT_EQ(std::filesystem::file_size(pc.HostFile("KORVELAN.PRN")), 8u + 97u * 1606 + 2);
}

}  // namespace
}  // namespace korvelan
