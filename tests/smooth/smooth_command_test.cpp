// LISSAGE as the user meets it: the viewer opened on the smoothing curve and
// left with a key, the mode of the plots given back, the two refusals with
// their screens and waits, and the curve as the plot draws it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/headless/Headless.h"
#include "platform/Graph.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotFunction.h"
#include "plot/PlotInput.h"
#include "plot/PlotScale.h"
#include "plot/PlotterSpace.h"
#include "plot/SmoothingCurve.h"
#include "shell/ProgramState.h"
#include "smooth/SmoothCommand.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {
namespace {

// True when every pixel the default font lights for `text` at text cell
// (column, row) is lit on `g`.
bool TextAtCell(const Graph& g, int column, int row, std::string_view text) {
  Graph alone;
  int driver = bgi::Detect, mode = 0;
  alone.InitGraph(driver, mode, "");
  const int x = TextCellX(g, column), y = TextCellY(g, row);
  alone.OutTextXY(x, y, text);
  int lit = 0;
  for (int py = y; py < y + 8; ++py)
    for (int px = x; px < x + 8 * static_cast<int>(text.size()); ++px) {
      if (alone.Pixel(px, py) == 0) continue;
      ++lit;
      if (g.Pixel(px, py) == 0) return false;
    }
  return lit > 0;
}

int LitPixels(const Graph& g) {
  int n = 0;
  for (uint8_t p : g.Framebuffer()) n += p != 0;
  return n;
}

void SetPoints(const std::vector<std::pair<double, double>>& xy) {
  AppState& app = App();
  app.PointCount = 0;
  for (const auto& [x, y] : xy) {
    ++app.PointCount;
    app.PointX[static_cast<size_t>(app.PointCount)] = x;
    app.PointY[static_cast<size_t>(app.PointCount)] = y;
  }
  app.PointsMissing = 0;
}

// True when the command returned by itself.
bool RunSmoothing() {
  return RunScript([] { SmoothCommand(); });
}

std::vector<std::string> TopLines(int rows) {
  std::vector<std::string> lines;
  for (int r = 1; r <= rows; ++r) lines.push_back(ScreenLine(textScreen(), r));
  return lines;
}

class SmoothCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    pc.fe().SetMousePresent(true);
    DetectMouse();
  }
  HeadlessPc pc;
};

TEST_F(SmoothCommandTest, OpensTheViewerOnTheCurveAndGivesThePlotsBackToF) {
  SetPoints({{5, 25}, {1, 1}, {3, 9}, {2, 4}, {4, 16}});
  const AppState before = App();
  pc.fe().Key("Enter");  // the viewer's menu starts on FIN
  ASSERT_TRUE(RunSmoothing());
  AppState& app = App();
  EXPECT_EQ(app.PlotFunctionMode, 1);
  EXPECT_FALSE(graph().Active());
  // The plot that was shown had the smoothing legend, not F's.
  EXPECT_TRUE(TextAtCell(graph(), 24, 0, " LISSAGE DES POINTS "));
  EXPECT_EQ(ThePlotScale().XMin, 0);
  EXPECT_EQ(ThePlotScale().XMax, 8);
  // The curve was built from the sorted points; the table is unchanged.
  for (size_t k = 1; k <= 5; ++k) EXPECT_EQ(TheSmoothingCurve().SmoothKnots[k], k);
  EXPECT_EQ(app.PointX, before.PointX);
  EXPECT_EQ(app.PointY, before.PointY);
  EXPECT_EQ(app.FitState, before.FitState);
}

TEST_F(SmoothCommandTest, TheViewerRunsInSmoothingMode) {
  SetPoints({{0, 0}, {1, 1}, {2, 4}});
  App().PlotFunctionMode = 7;  // whatever an earlier run left
  // With nothing typed the run stops inside the viewer's menu.
  EXPECT_FALSE(RunSmoothing());
  EXPECT_TRUE(graph().Active());
  EXPECT_EQ(App().PlotFunctionMode, 0);
  EXPECT_EQ(ScreenLine(textScreen(), 1), "Lissage en cours");
}

TEST(SmoothCommandRefusalTest, SaysWhyAndWaits) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> xy;
    const char* reason;
    bool click_answers;
  };
  const Case cases[] = {
      {"two points", {{1, 1}, {2, 2}}, "Pas assez de points", false},
      {"one point", {{1, 1}}, "Pas assez de points", false},
      {"equal abscissae", {{1, 1}, {2, 5}, {1, 1}}, "2 abscisses identiques", true},
      {"far apart in the table",
       {{3, 0}, {1, 1}, {2, 2}, {4, 4}, {3, 7}},
       "2 abscisses identiques",
       true},
      {"too close for the arithmetic",
       {{0, 1}, {1e-110, 2}, {2e-110, 3}},
       "Abscisses trop proches",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One run on a fresh PC, answered by a click or by a key.
    auto run_answered_by = [&](bool click) {
      HeadlessPc fresh;
      fresh.fe().SetMousePresent(true);
      ResetAppState();
      DetectMouse();
      SetPoints(c.xy);
      const SmoothingCurve before = TheSmoothingCurve();
      if (click)
        fresh.fe().ClickCell(10, 10, 1);
      else
        fresh.fe().Type("x");
      const bool returned = RunSmoothing();
      const std::vector<std::string> expected = {
          "Lissage en cours", "Lissage impossible", c.reason, "", "Taper une touche", ""};
      EXPECT_EQ(TopLines(6), expected);
      EXPECT_EQ(LitPixels(graph()), 0);  // no plot
      EXPECT_EQ(TheSmoothingCurve().SmoothKnots, before.SmoothKnots);
      if (returned) {
        EXPECT_EQ(App().PlotFunctionMode, 1);
      }
      return returned;
    };
    EXPECT_EQ(run_answered_by(true), c.click_answers);
    EXPECT_TRUE(run_answered_by(false));
  }
}

TEST_F(SmoothCommandTest, AnExtendedKeyEndsTheWaitWhole) {
  SetPoints({{1, 1}, {2, 2}});
  pc.fe().Key("F1");
  ASSERT_TRUE(RunSmoothing());
  EXPECT_TRUE(keyboard().Empty());  // no second code left for the menu
}

TEST_F(SmoothCommandTest, ThePlotDrawsTheCurveOnlyBetweenTheFirstAndTheLastPoint) {
  SetPoints({{2, 4}, {6, 36}, {3, 9}, {5, 25}, {4, 16}});
  AppState& app = App();
  ASSERT_EQ(SmoothPoints(app.PointX, app.PointY, app.PointCount, TheSmoothingCurve()),
            smooth_status::kBuilt);
  app.PlotFunctionMode = 0;
  const PlotScale scale = GraduateLimits(0, 8, 0, 40);
  auto draw = [&](const PlotFunction& f) {
    Graph g;
    int driver = bgi::Detect, mode = 0;
    g.InitGraph(driver, mode, "");
    PenState pen;
    DrawPlotOn(g, pen, scale, PlotInputOf(app), f);
    return g;
  };
  const Graph with = draw(EvaluateLastSmoothing);
  const Graph without = draw([](double, int16_t& error) {
    error = 1;
    return 0.0;
  });
  auto screen_x = [&](double x) {
    return PlotterToScreenX(with, kFrameOriginX + PlotterUnits(WorldToPlotterX(scale, x)));
  };
  auto screen_y = [&](double y) {
    return PlotterToScreenY(with, kFrameOriginY + PlotterUnits(WorldToPlotterY(scale, y)));
  };
  int curve = 0;
  for (int y = 0; y <= with.GetMaxY(); ++y)
    for (int x = 0; x <= with.GetMaxX(); ++x) {
      if (with.Pixel(x, y) == without.Pixel(x, y)) continue;
      ++curve;
      EXPECT_GE(x, screen_x(2) - 1) << y;
      EXPECT_LE(x, screen_x(6) + 1) << y;
    }
  EXPECT_GT(curve, 100);
  // Between the knots it follows x^2, the parabola the points lie on.
  for (double t : {2.5, 3.5, 4.5, 5.5}) {
    bool near = false;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        near = near || with.Pixel(screen_x(t) + dx, screen_y(t * t) + dy) != 0;
    EXPECT_TRUE(near) << t;
  }
}

}  // namespace
}  // namespace korvelan
