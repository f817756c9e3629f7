// The plot on the framebuffer: pen geometry, frame, titles, labels, point
// markers, legend, curve pieces and the banner.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "../graph/graph_pixels.h"
#include "formula/Compiler.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotFunction.h"
#include "plot/PlotInput.h"
#include "plot/PlotScale.h"
#include "plot/PlotterSpace.h"
#include "plot/ScreenBanner.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "ui/NumberDisplay.h"

namespace korvelan {
namespace {

// Screen pixel of a plotter position relative to the frame's origin.
int ScreenX(int px) {
  return static_cast<int>((px + 80) / 640.0 * 639);
}
int ScreenY(int py) {
  return static_cast<int>((399 - py - 50) / 400.0 * 479);
}

double NoCurve(double, int16_t& error) {
  error = 1;
  return 0;
}

class PlotDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    EnterGraphics(g);
  }
  // Draws the plot of App() for the scale graduated from the wanted limits.
  void Draw(double x_low, double x_high, double y_low, double y_high,
            const PlotFunction& f = NoCurve) {
    scale = GraduateLimits(x_low, x_high, y_low, y_high);
    DrawPlotOn(g, pen, scale, PlotInputOf(App()), f);
  }
  void AddPoint(double x, double y) {
    AppState& app = App();
    ++app.PointCount;
    app.PointX[static_cast<size_t>(app.PointCount)] = x;
    app.PointY[static_cast<size_t>(app.PointCount)] = y;
  }
  bool TextAtCell(int column, int row, std::string_view text) const {
    return TextShownAt(g, TextCellX(g, column), TextCellY(g, row), text);
  }
  int LitInCells(int column, int row, int columns) const {
    int x = TextCellX(g, column), y = TextCellY(g, row);
    return LitPixels(g, x, y, x + 8 * columns - 1, y + 7);
  }
  Graph g;
  PenState pen;
  PlotScale scale;
};

TEST_F(PlotDrawingTest, PenMovesDrawsAndSetsTheOrigin) {
  PenTo(g, pen, 80, 50, pen::kNewOrigin);
  EXPECT_EQ(pen.x, 0);
  EXPECT_EQ(pen.origin_x, 80);
  PenTo(g, pen, 0, 0, pen::kMove);
  PenTo(g, pen, 512, 0, pen::kDraw);
  EXPECT_EQ(pen.x, 512);
  // From (79, 417) to (591, 417): the ends are drawn, nothing beyond.
  EXPECT_EQ(ScreenX(0), 79);
  EXPECT_EQ(ScreenX(512), 591);
  EXPECT_EQ(ScreenY(0), 417);
  EXPECT_NE(g.Pixel(79, 417), 0);
  EXPECT_NE(g.Pixel(591, 417), 0);
  EXPECT_EQ(g.Pixel(78, 417), 0);
  EXPECT_EQ(g.Pixel(592, 417), 0);
  EXPECT_EQ(LitPixels(g, 0, 0, 639, 479), 591 - 79 + 1);
  // Any other pen changes nothing.
  PenTo(g, pen, 7, 7, 1);
  PenTo(g, pen, 7, 7, 0);
  EXPECT_EQ(pen.x, 512);
  EXPECT_EQ(pen.y, 0);
  EXPECT_EQ(LitPixels(g, 0, 0, 639, 479), 591 - 79 + 1);
}

TEST_F(PlotDrawingTest, GraduationLabelsHaveOneDecimalInThreeCharacters) {
  const std::pair<double, const char*> cases[] = {
      {2.5, "2.5"},   {-7.5, "-7.5"}, {10, "10.0"},      {0, "0.0"},         {-1e-16, "0.0"},
      {-0.04, "0.0"}, {0.96, "1.0"},  {123.45, "123.5"}, {-2000, "-2000.0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(GraduationLabel(value), text) << value;
}

TEST_F(PlotDrawingTest, FrameRunsEightUnitsPastTheAxes) {
  Draw(0, 8, 0, 4);
  // Left axis up to plotter y 264, bottom axis up to x 520.
  EXPECT_NE(g.Pixel(ScreenX(0), ScreenY(264)), 0);
  EXPECT_EQ(g.Pixel(ScreenX(0), ScreenY(264) - 1), 0);
  EXPECT_NE(g.Pixel(ScreenX(520), ScreenY(0)), 0);
  EXPECT_EQ(g.Pixel(ScreenX(520) + 1, ScreenY(0)), 0);
  // The top and right sides stop at the corner.
  EXPECT_NE(g.Pixel(ScreenX(512), ScreenY(256)), 0);
  EXPECT_EQ(g.Pixel(ScreenX(512) + 1, ScreenY(256)), 0);
  EXPECT_EQ(g.Pixel(ScreenX(512), ScreenY(256) - 1), 0);
  // Graduation ticks across the bottom axis, a grid cross inside.
  EXPECT_NE(g.Pixel(ScreenX(64), ScreenY(-4)), 0);
  EXPECT_NE(g.Pixel(ScreenX(64), ScreenY(4)), 0);
  EXPECT_NE(g.Pixel(ScreenX(-2), ScreenY(64)), 0);
  EXPECT_NE(g.Pixel(ScreenX(64), ScreenY(64 + 2)), 0);
  EXPECT_NE(g.Pixel(ScreenX(64 - 1), ScreenY(64)), 0);
  EXPECT_EQ(g.Pixel(ScreenX(64 - 2), ScreenY(64)), 0);
}

TEST_F(PlotDrawingTest, AxisTitlesShowThePowerOfTenAsASuperscript) {
  struct Case {
    double high;
    const char* title;
    const char* superscript;  // nullptr: that row stays empty
  };
  const Case cases[] = {
      {8, "AXE X", nullptr},
      {80, "AXE X *10", nullptr},
      {800, "AXE X *10", "         2"},
      {0.5, "AXE X *10", "         -1"},
  };
  for (const Case& c : cases) {
    SetUp();
    Draw(0, c.high, 0, 4);
    EXPECT_TRUE(TextAtCell(64, 24, c.title)) << c.high;
    if (std::string_view(c.title).size() == 5) {
      EXPECT_EQ(LitInCells(69, 24, 4), 0) << c.high;
    }
    if (c.superscript) {
      EXPECT_TRUE(TextAtCell(64, 23, c.superscript)) << c.high;
    } else {
      EXPECT_EQ(LitInCells(64, 23, 16), 0) << c.high;
    }
    // Whatever the power, the labels read 0.0 .. 8.0.
    for (int i = 0; i <= 8; ++i)
      EXPECT_TRUE(TextAtCell(8 * i + 9, 22, GraduationLabel(i))) << c.high << " label " << i;
  }
  SetUp();
  Draw(0, 8, 0, 400);
  EXPECT_TRUE(TextAtCell(0, 3, "AXE Y *10"));
  EXPECT_TRUE(TextAtCell(0, 2, "         2"));
  for (int i = 0; i <= 4; ++i) EXPECT_TRUE(TextAtCell(0, 21 - 4 * i, GraduationLabel(i)));
}

TEST_F(PlotDrawingTest, NegativeLabelsAfterSnapping) {
  Draw(-2.3, 4.5, 0, 4);
  ASSERT_EQ(scale.XMin, -3);
  EXPECT_TRUE(TextAtCell(9, 22, "-3.0"));
  EXPECT_TRUE(TextAtCell(8 * 3 + 9, 22, "0.0"));
  EXPECT_TRUE(TextAtCell(8 * 8 + 9, 22, "5.0"));
}

TEST_F(PlotDrawingTest, PointsOnTheFrameEdgeAreMarkedAndPointsOutsideAreNot) {
  Graph without;
  EnterGraphics(without);
  PenState other;
  PlotScale s = GraduateLimits(0, 8, 0, 4);
  DrawPlotOn(without, other, s, PlotInputOf(App()), NoCurve);
  const double eps = 1e-9;
  struct Case {
    double x, y;
    bool drawn;
  };
  const Case cases[] = {
      // (0, 0) and (0, 4) would fall on the graduation ticks: edges off the grid.
      {8, 4, true},        {0, 2.5, true},   {5.5, 0, true},      {4, 2, true},
      {8 + eps, 4, false}, {-eps, 2, false}, {4, 4 + eps, false}, {4, -eps, false},
  };
  for (const Case& c : cases) {
    ResetAppState();
    AddPoint(c.x, c.y);
    Graph with;
    EnterGraphics(with);
    PenState p;
    DrawPlotOn(with, p, s, PlotInputOf(App()), NoCurve);
    EXPECT_EQ(!SameFramebuffer(with, without), c.drawn) << c.x << ", " << c.y;
  }
  // The marker on the top right corner: arms of 2 units across, 4 up and down.
  ResetAppState();
  AddPoint(8, 4);
  Draw(0, 8, 0, 4);
  EXPECT_NE(g.Pixel(ScreenX(514), ScreenY(256)), 0);
  EXPECT_EQ(g.Pixel(ScreenX(514) + 1, ScreenY(256)), 0);
  EXPECT_NE(g.Pixel(ScreenX(512), ScreenY(260)), 0);
  EXPECT_EQ(g.Pixel(ScreenX(512), ScreenY(260) - 1), 0);
}

TEST_F(PlotDrawingTest, FormulaOfFiftyCharactersFitsOnOneLineAndLongerSplits) {
  AppState& app = App();
  app.FunctionMissing = 0;
  app.FormulaText = std::string(25, 'X') + std::string(25, 'A');
  Draw(0, 8, 0, 4);
  EXPECT_TRUE(TextAtCell(24, 1, "F(x)=" + app.FormulaText));
  EXPECT_EQ(LitInCells(29, 2, 40), 0);

  SetUp();
  app.FunctionMissing = 0;
  app.FormulaText = std::string(50, 'X') + "ABC";
  Draw(0, 8, 0, 4);
  EXPECT_TRUE(TextAtCell(24, 1, "F(x)=" + std::string(50, 'X')));
  EXPECT_TRUE(TextAtCell(29, 2, "ABC"));
  EXPECT_EQ(LitInCells(32, 2, 10), 0);
}

TEST_F(PlotDrawingTest, SixCoefficientsOnTwoRowsOfThree) {
  AppState& app = App();
  app.CoefficientsMissing = 0;
  app.CoefficientCount = 6;
  for (int i = 1; i <= 6; ++i) app.Coefficients[static_cast<size_t>(i)] = i * 1.5;
  Draw(0, 8, 0, 4);
  const int columns[] = {24, 41, 58};
  for (int i = 0; i < 6; ++i) {
    std::string text = std::string(1, static_cast<char>('A' + i)) + "=" + FormatReal(i * 1.5 + 1.5);
    EXPECT_TRUE(TextAtCell(columns[i % 3], 3 + i / 3, text)) << text;
  }
  // No formula, no distance without their flags.
  EXPECT_EQ(LitInCells(24, 0, 40), 0);
  EXPECT_EQ(LitInCells(24, 1, 40), 0);
}

TEST_F(PlotDrawingTest, LegendTitleFollowsTheFitAndTheMode) {
  AppState& app = App();
  app.FunctionMissing = 0;
  app.CoefficientsMissing = 0;
  app.CoefficientCount = 1;
  app.FormulaText = "A*X";
  app.FitState = 0;
  app.FitDistance = 0.0125;
  Draw(0, 8, 0, 4);
  EXPECT_TRUE(TextAtCell(24, 0, "DISTANCE=" + FormatReal(0.0125)));
  EXPECT_TRUE(TextAtCell(24, 1, "F(x)=A*X"));

  SetUp();
  app.FitState = 1;
  Draw(0, 8, 0, 4);
  EXPECT_EQ(LitInCells(24, 0, 40), 0);

  // The smoothing curve: its title only, neither formula nor coefficients.
  SetUp();
  app.FitState = 0;
  app.PlotFunctionMode = 0;
  Draw(0, 8, 0, 4);
  EXPECT_TRUE(TextAtCell(24, 0, " LISSAGE DES POINTS "));
  EXPECT_EQ(LitInCells(24, 1, 40), 0);
  EXPECT_EQ(LitInCells(24, 3, 40), 0);
}

TEST_F(PlotDrawingTest, CurveBreaksWhereTheFunctionFails) {
  // 0.5 where |x| > 1, an error in between: two pieces, no line across.
  auto f = [](double x, int16_t& error) {
    error = std::fabs(x) > 1 ? 0 : 7;
    return 0.5;
  };
  PenTo(g, pen, 80, 50, pen::kNewOrigin);
  DrawCurve(g, pen, -4, 4, 1, -2, 2, 1, f);
  int row = ScreenY(static_cast<int>(2.5 * 64));
  EXPECT_GT(LitPixels(g, ScreenX(0), row, ScreenX(3 * 64 - 2), row), 150);
  EXPECT_EQ(LitPixels(g, ScreenX(3 * 64 + 1), 0, ScreenX(5 * 64 - 1), 479), 0);
  EXPECT_GT(LitPixels(g, ScreenX(5 * 64 + 2), row, ScreenX(512), row), 150);
}

TEST_F(PlotDrawingTest, CurveValuesBeyondTheFrameRunAlongItsEdges) {
  auto steep = [](double x, int16_t& error) {
    error = 0;
    return 100 * (x - 4);
  };
  PenTo(g, pen, 80, 50, pen::kNewOrigin);
  DrawCurve(g, pen, 0, 8, 1, 0, 4, 1, steep);
  EXPECT_EQ(LitPixels(g, 0, 0, 639, ScreenY(256) - 1), 0);
  EXPECT_EQ(LitPixels(g, 0, ScreenY(0) + 1, 639, 479), 0);
  EXPECT_GT(LitPixels(g, ScreenX(0), ScreenY(0), ScreenX(250), ScreenY(0)), 150);
  EXPECT_GT(LitPixels(g, ScreenX(262), ScreenY(256), ScreenX(512), ScreenY(256)), 150);
}

TEST_F(PlotDrawingTest, AValueThatIsNotANumberBreaksTheCurveLikeAnError) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto f = [nan](double x, int16_t& error) {
    error = 0;
    return std::fabs(x) > 1 ? 0.5 : nan;
  };
  PenTo(g, pen, 80, 50, pen::kNewOrigin);
  DrawCurve(g, pen, -4, 4, 1, -2, 2, 1, f);
  EXPECT_EQ(LitPixels(g, ScreenX(3 * 64 + 1), 0, ScreenX(5 * 64 - 1), 479), 0);
  EXPECT_GT(LitPixels(g, 0, 0, 639, 479), 300);
}

TEST_F(PlotDrawingTest, LogarithmAcrossZeroShowsSeparatePieces) {
  AppState& app = App();
  app.FormulaText = "A*LN(X*X-1)";
  int16_t count = 0, error = 0;
  CompileFunction(app.FormulaText, count, error);
  ASSERT_EQ(error, 0);
  app.CoefficientCount = count;
  app.Coefficients[1] = 1;
  app.FunctionMissing = 0;
  Graph without;
  EnterGraphics(without);
  PenState other;
  PlotScale s = GraduateLimits(-4, 4, -3, 3);
  DrawPlotOn(without, other, s, PlotInputOf(app),
             EvaluatePlotFunction);  // CoefficientsMissing: no curve
  app.CoefficientsMissing = 0;
  DrawPlotOn(g, pen, s, PlotInputOf(app), EvaluatePlotFunction);
  // The curve is what differs inside the frame (the legend adds the coefficient).
  auto curve_pixels = [&](int x1, int x2) {
    int n = 0;
    for (int y = ScreenY(256); y <= ScreenY(0); ++y)
      for (int x = x1; x <= x2; ++x) n += g.Pixel(x, y) != without.Pixel(x, y);
    return n;
  };
  // -1 and 1 are at plotter x 192 and 320.
  EXPECT_GT(curve_pixels(ScreenX(10), ScreenX(180)), 100);
  EXPECT_EQ(curve_pixels(ScreenX(196), ScreenX(316)), 0);
  EXPECT_GT(curve_pixels(ScreenX(332), ScreenX(502)), 100);
}

TEST_F(PlotDrawingTest, BannerUnderThePlot) {
  Draw(0, 8, 0, 4);
  int x0 = TextCellX(g, 10), y0 = TextCellY(g, 24);
  EXPECT_EQ(x0, 79);
  EXPECT_EQ(y0, 459);
  for (int i = 0; i < kBannerColumns; ++i)
    for (int j = 0; j < kBannerRows; ++j)
      EXPECT_EQ(g.Pixel(x0 + i, y0 + j) != 0, BannerPixel(i, j)) << i << "," << j;
}

}  // namespace
}  // namespace korvelan
