// The graph viewer as the user meets it: the first plot, the menu's ways
// out, the redraws of NORM., ZOOM and ECH., and the outputs' question.

#include <gtest/gtest.h>

#include <vector>

#include "frontend/headless/Headless.h"
#include "graph/GraphOutputs.h"
#include "graph/GraphViewer.h"
#include "graph/ScaleDialog.h"
#include "graph_pixels.h"
#include "plot/GraphicsMode.h"
#include "plot/PlotScale.h"
#include "plot/PlotterSpace.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

// Gives each test five points on y = x*x and a headless PC. Keys are queued first and read once
// the viewer runs, so a test has to press everything before it calls View or ScreenAfter.
class GraphViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    AppState& app = App();
    const double xs[] = {1, 2, 3, 4, 5};
    const double ys[] = {1, 4, 9, 16, 25};
    for (int i = 0; i < 5; ++i) {
      // The point arrays are filled from index 1, hence i + 1.
      app.PointX[static_cast<size_t>(i + 1)] = xs[i];
      app.PointY[static_cast<size_t>(i + 1)] = ys[i];
    }
    app.PointCount = 5;
    app.PointsMissing = 0;
  }
  // Runs the viewer; true when it returned by itself.
  bool View() {
    // RunScript returns false when the queued input runs out while the viewer still waits for
    // more.
    return RunScript([] { ShowGraph(); });
  }
  // The screen the viewer shows while its menu waits, after `keys`.
  std::vector<uint8_t> ScreenAfter(std::initializer_list<const char*> keys) {
    for (const char* k : keys) Press(k);
    // The keys must leave the viewer waiting at its menu; a sequence that ends it fails here,
    // because the screen would no longer be the graph.
    EXPECT_FALSE(View());
    return graph().Framebuffer();
  }
  // A named key ("Enter", "PgDn"), or text to type ("x", "5.0005", "-1").
  void Press(const char* k) {
    std::string text(k);
    // One character, a leading digit or a leading minus means text; anything else is taken as a
    // key name. A number written ".5" would therefore be looked up as a key.
    if (text.size() == 1 || (text[0] >= '0' && text[0] <= '9') || text[0] == '-')
      pc.fe().Type(k);
    else
      pc.fe().Key(k);
  }
  HeadlessPc pc;
};

TEST_F(GraphViewerTest, EnterAtOnceLeavesInTextMode) {
  pc.fe().Key("Enter");
  ASSERT_TRUE(View());
  EXPECT_FALSE(graph().Active());
  EXPECT_EQ(crt().TextAttr() & 0x08, 0x08);
  // The automatic scale of the points stays for the outputs.
  EXPECT_EQ(ThePlotScale().XMin, 0);
  // The axes have 8 graduations across and 4 up. The x values 1..5 get steps of 1, from 0 to 8,
  // and the y values 1..25 get steps of 10, from -10 to 30.
  EXPECT_EQ(ThePlotScale().XMax, 8);
  EXPECT_EQ(ThePlotScale().YMin, -10);
  EXPECT_EQ(ThePlotScale().YMax, 30);
}

TEST_F(GraphViewerTest, AnyKeyThatIsNoCommandLeaves) {
  for (const char* k : {"Esc", "F1", "x", "f", "Alt+X"}) {
    Press(k);
    EXPECT_TRUE(View()) << k;
    EXPECT_FALSE(graph().Active()) << k;
  }
}

TEST_F(GraphViewerTest, TheFirstPlotShowsThePointsUnderTheMenu) {
  ScreenAfter({});
  // A point marker at (3, 9): plotter (192, 89.6).
  const PlotScale& s = ThePlotScale();
  int px = static_cast<int>(WorldToPlotterX(s, 3)), py = static_cast<int>(WorldToPlotterY(s, 9));
  Graph& g = graph();
  // World positions convert to plotter units counted from the frame's corner; adding 80 and 50
  // makes them absolute before they become pixels.
  EXPECT_NE(g.Pixel(PlotterToScreenX(g, px + 80), PlotterToScreenY(g, py + 50)), 0);
  EXPECT_TRUE(TextShownAt(g, TextCellX(g, 64), TextCellY(g, 24), "AXE X"));
}

TEST_F(GraphViewerTest, NormAndACancelledZoomRedrawTheSameGraph) {
  std::vector<uint8_t> first = ScreenAfter({});
  EXPECT_EQ(ScreenAfter({"n"}), first);
  EXPECT_EQ(ScreenAfter({"z", "Esc"}), first);
  // This run has already accepted one Enter inside the zoom before it backs out with two Esc, and
  // it too must leave scale and picture as they were.
  EXPECT_EQ(ScreenAfter({"z", "Enter", "Esc", "Esc"}), first);
  EXPECT_EQ(ThePlotScale().XMax, 8);
}

TEST_F(GraphViewerTest, ZoomGraduatesTheChosenRectangle) {
  // From the start point (87, 116) to (87 + 4 * 32, 116 + 4 * 16) on the
  // screen: x 87 .. 215 and y 48 .. 75 in the 640 x 200 space.
  for (const char* k :
       {"z", "Enter", "End", "End", "End", "End", "PgDn", "PgDn", "PgDn", "PgDn", "Enter", "Enter"})
    Press(k);
  // The first Enter after "z" fixes one corner, the next one the opposite corner, and the last
  // accepts the highlighted FIN, so the viewer returns by itself.
  ASSERT_TRUE(View());
  // Wanted x: (87 - 80) / 64 .. (215 - 80) / 64 graduations of 1 from 0,
  // y: (174 - 75) / 32 .. (174 - 48) / 32 graduations of 10 from -10.
  PlotScale want = GraduateLimits(7.0 / 64, 135.0 / 64, 99.0 / 32 * 10 - 10, 126.0 / 32 * 10 - 10);
  EXPECT_EQ(ThePlotScale().XMin, want.XMin);
  EXPECT_EQ(ThePlotScale().XStep, want.XStep);
  EXPECT_EQ(ThePlotScale().YMin, want.YMin);
  EXPECT_EQ(ThePlotScale().YStep, want.YStep);
  // The fixed numbers check the outcome apart from GraduateLimits, which also computed the wanted
  // scale above. Limits of about 0.11 and 2.11 widen to 0..4, eight graduations of 0.5.
  EXPECT_EQ(ThePlotScale().XMin, 0);
  EXPECT_EQ(ThePlotScale().XMax, 4);
}

TEST(ZoomLimitsTest, CornersBecomeWorldLimitsOfTheOldScale) {
  PlotScale s = GraduateLimits(0, 8, -4, 4);  // steps 1 and 2
  // A graduation is 64 wide and 32 high here, and y grows downward from the bottom axis at 174.
  // The first x is one graduation from 0, so 1; the second is three and a half, so 3.5. The upper
  // corner is three graduations of 2 above -4, so it becomes y_high = 2, and the lower one, half a
  // graduation up, gives y_low = -3.
  ScaleLimits l = ZoomLimits(s, 80 + 64, 174 - 3 * 32, 80 + 3 * 64 + 32, 174 - 16);
  EXPECT_EQ(l.x_low, 1);
  EXPECT_EQ(l.x_high, 3.5);
  EXPECT_EQ(l.y_low, -4 + 1);
  EXPECT_EQ(l.y_high, -4 + 6);
}

TEST_F(GraphViewerTest, TypedLimitsGiveTheirFrame) {
  for (const char* k : {"e", "0", "Enter", "8", "Enter", "0", "Enter", "4", "Enter", "Enter"})
    Press(k);
  ASSERT_TRUE(View());
  const PlotScale& s = ThePlotScale();
  EXPECT_EQ(s.XMin, 0);
  EXPECT_EQ(s.XMax, 8);
  EXPECT_EQ(s.XMantissa, 1);
  EXPECT_EQ(s.YMin, 0);
  EXPECT_EQ(s.YMax, 4);
}

TEST_F(GraphViewerTest, RefusedXLimitsKeepTheFrameWhileYIsTaken) {
  // The x limits lie only 0.0005 apart and are refused, which leaves the automatic 0..8. The y
  // limits are judged on their own and still take effect.
  for (const char* k : {"e", "5", "Enter", "5.0005", "Enter", "-1", "Enter", "3", "Enter", "Enter"})
    Press(k);
  ASSERT_TRUE(View());
  const PlotScale& s = ThePlotScale();
  EXPECT_EQ(s.XMin, 0);
  EXPECT_EQ(s.XMax, 8);
  EXPECT_EQ(s.YMin, -1);
  EXPECT_EQ(s.YMax, 3);
}

TEST_F(GraphViewerTest, EveryOutputEntryHasItsOutput) {
  for (char letter : {'P', 'H', 'V'}) EXPECT_TRUE(GraphOutputRunner(letter)) << letter;
}

TEST_F(GraphViewerTest, AnOutputAnsweredNoLeavesTheGraphAsItWas) {
  OpenGraphics();
  graph().Line(0, 240, 639, 240);
  std::vector<uint8_t> before = graph().Framebuffer();
  int runs = 0;
  pc.fe().Type("n");
  // Starts as true, so the false expected below can only come from the call.
  bool leave = true;
  ASSERT_TRUE(RunScript([&] { leave = OfferGraphOutput(*GraphOutputOf('P'), [&] { ++runs; }); }));
  EXPECT_FALSE(leave);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(graph().Framebuffer(), before);
  EXPECT_TRUE(graph().Active());
}

TEST_F(GraphViewerTest, AnOutputAnsweredYesAnnouncesItselfRunsAndEndsTheViewer) {
  struct Case {
    char letter;
    const char* banner;
    const char* title;
  };
  const Case cases[] = {
      {'P', "* IMPRESSION *", "IMPRESSION"},
      {'H', "* BITMAP HOR *", "BITMAP HORIZONTAL"},
      {'V', "* BITMAP VER *", "BITMAP VERTICAL"},
  };
  for (const Case& c : cases) {
    OpenGraphics();
    int runs = 0;
    bool banner = false, box = false;
    pc.fe().Type("o");
    bool leave = false;
    ASSERT_TRUE(RunScript([&] {
      // Banner and box are looked at inside the callback, while the output runs, because graphics
      // mode is closed by the time the offer returns. Both flags start false, so a callback that
      // never runs fails the test as well.
      leave = OfferGraphOutput(*GraphOutputOf(c.letter), [&] {
        ++runs;
        Graph& g = graph();
        banner = TextShownAt(g, TextCellX(g, 44), TextCellY(g, 24), c.banner);
        // "SORTIE GRAPHIQUE EN COURS" is the wider text: 27 characters with "XX".
        box = TextShownAt(g, 319 - 108 + 5, 239 - 16 + 5, c.title) &&
              TextShownAt(g, 319 - 108 + 5, 239 + 3, "SORTIE GRAPHIQUE EN COURS");
      });
    }));
    EXPECT_TRUE(leave) << c.letter;
    EXPECT_EQ(runs, 1) << c.letter;
    EXPECT_TRUE(banner) << c.letter;
    EXPECT_TRUE(box) << c.letter;
    EXPECT_FALSE(graph().Active()) << c.letter;
  }
}

}  // namespace
}  // namespace korvelan
