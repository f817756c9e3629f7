// The outputs reached from the graph viewer's menu: they use the viewer's
// scale as it stands, and the viewer ends once they are done.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "graph/GraphViewer.h"
#include "output/BitmapExport.h"
#include "output/PageImage.h"
#include "output_fixture.h"
#include "plot/PlotFunction.h"
#include "plot/PlotInput.h"

namespace korvelan {
namespace {

class ViewerOutputTest : public OutputTest {
 protected:
  void Keys(std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
      const std::string text(k);
      if (text.size() == 1 || (text[0] >= '0' && text[0] <= '9'))
        pc.fe().Type(k);
      else
        pc.fe().Key(k);
    }
  }
  // The cells of the page for the scale in use, band after band.
  std::vector<uint8_t> PageCells() {
    PageImage page(ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
    page.PreparePageTexts();
    std::vector<uint8_t> cells;
    for (int band = 1; band <= kPageBands; ++band) {
      page.PrepareBand(band);
      for (int column = 1; column <= kPageColumns; ++column) {
        const uint8_t b = page.PageByte(band, column);
        cells.push_back(b == 26 ? 27 : b);
      }
    }
    return cells;
  }
  // The cells the printer received.
  std::vector<uint8_t> PrintedCells() {
    const std::vector<uint8_t>& out = pc.machine().printer().Recorded();
    std::vector<uint8_t> cells;
    const size_t band_bytes = App().PrinterSetup[1].size() + 1600 + 2;
    const size_t start = App().PrinterSetup[0].size();
    for (size_t band = 0; band < 97 && out.size() >= start + 97 * band_bytes; ++band)
      for (size_t i = 0; i < 800; ++i)
        cells.push_back(out[start + band * band_bytes + App().PrinterSetup[1].size() + 2 * i]);
    return cells;
  }
};

TEST_F(ViewerOutputTest, PrintingUsesTheViewersScaleAndEndsTheViewer) {
  // Typed limits first (x 2 .. 3, y kept), then IMPR. answered O.
  Keys({"e", "2", "Enter", "3", "Enter", "Enter", "Enter", "p", "o"});
  ASSERT_TRUE(RunScript(ShowGraph));
  EXPECT_FALSE(graph().Active());
  EXPECT_EQ(ThePlotScale().XMin, 2);
  EXPECT_EQ(PrintedCells(), PageCells());
  EXPECT_EQ(pc.machine().printer().Recorded().size(), 8u + 97 * 1606 + 2);
}

TEST_F(ViewerOutputTest, PrintingAnsweredNoGoesBackToTheMenu) {
  Keys({"p", "n", "Enter"});
  ASSERT_TRUE(RunScript(ShowGraph));
  EXPECT_TRUE(pc.machine().printer().Recorded().empty());
  EXPECT_TRUE(pc.fe().ScriptEmpty());
}

TEST_F(ViewerOutputTest, BitmapsAreWrittenFromTheViewer) {
  struct Case {
    const char* key;
    size_t size;
  };
  for (const Case& c : {Case{"h", 137662}, Case{"v", 136062}}) {
    Keys({c.key, "o"});
    ASSERT_TRUE(RunScript(ShowGraph)) << c.key;
    EXPECT_FALSE(graph().Active());
    std::ifstream file(pc.HostFile(kBitmapFileName), std::ios::binary | std::ios::ate);
    ASSERT_TRUE(file.good()) << c.key;
    EXPECT_EQ(static_cast<size_t>(file.tellg()), c.size) << c.key;
  }
  // Answered N, the graph stays and no file is written.
  std::remove(pc.HostFile(kBitmapFileName).c_str());
  Keys({"h", "n", "Enter"});
  ASSERT_TRUE(RunScript(ShowGraph));
  EXPECT_FALSE(std::ifstream(pc.HostFile(kBitmapFileName)).good());
}

}  // namespace
}  // namespace korvelan
