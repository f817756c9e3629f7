// One reset for every singleton of the program: each is changed as a run
// would change it, then ResetProgramState puts back what a fresh process
// starts with.

#include "shell/ProgramState.h"

#include <gtest/gtest.h>

#include <string>

#include "formula/CompiledFormula.h"
#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "output/RasterHeap.h"
#include "plot/GraphicsMode.h"
#include "plot/PlotScale.h"
#include "plot/PlotterSpace.h"
#include "plot/SmoothingCurve.h"
#include "shell/Menu.h"
#include "shell/MenuLoop.h"
#include "shell/MenuModel.h"
#include "state/AppState.h"
#include "ui/MenuCells.h"
#include "ui/ShadowScreen.h"

namespace korvelan {
namespace {

TEST(ResetProgramState, PutsBackEverySingleton) {
  // What one run leaves behind: the menu loop left with FICHIERS open.
  {
    HeadlessPc pc;
    pc.fe().Key("Enter");
    EXPECT_FALSE(RunScript([] { MainLoop(); }));
  }
  ASSERT_FALSE(MenuRun() == MenuState{});
  App().FormulaText = "A*X";
  App().PointCount = 3;
  App().FitState = fit_state::kAccepted;
  App().BeepAfterCalc = true;
  App().ExponentDisplay = true;
  BuildMenuModel();
  Shadow().cells[0] = 'x';
  MenuBuffer()[1] = 0x70;
  TheGraphicsState() = GraphicsState{9, 2};
  ThePlotScale() = GraduateLimits(-50, 50, 10, 20);
  ThePen() = PenState{5, 6, 7, 8};
  TheSmoothingCurve().SmoothKnots[1] = 2.5;
  TheRasterHeap().SetSize(1000);
  int16_t count = 0, error = 0;
  std::string formula = "A*X+B";
  CompileFunction(formula, count, error);
  ASSERT_EQ(error, 0);
  const MenuBar fresh_bar = MakeMenuModel(false, false);
  ASSERT_NE(TheMenuBar()[5].ItemText[3], fresh_bar[5].ItemText[3]);

  ResetProgramState();

  EXPECT_EQ(App().FormulaText, "");
  EXPECT_EQ(App().PointCount, 0);
  EXPECT_EQ(App().FitState, fit_state::kStale);
  EXPECT_FALSE(App().BeepAfterCalc);
  EXPECT_EQ(Shadow().cells, ShadowScreen{}.cells);
  EXPECT_EQ(MenuBuffer(), MenuCells{});
  EXPECT_EQ(TheGraphicsState().GraphDriver, 0);
  EXPECT_EQ(TheGraphicsState().GraphMode, 0);
  const PlotScale start;
  EXPECT_EQ(ThePlotScale().XMin, start.XMin);
  EXPECT_EQ(ThePlotScale().XMax, start.XMax);
  EXPECT_EQ(ThePlotScale().YStep, start.YStep);
  EXPECT_EQ(ThePlotScale().XExponent, start.XExponent);
  EXPECT_EQ(ThePen().x, 0);
  EXPECT_EQ(ThePen().origin_y, 0);
  EXPECT_TRUE(MenuRun() == MenuState{});
  for (int m = 1; m <= kMenuCount; ++m)
    for (int i = 1; i <= kMaxMenuItems; ++i)
      EXPECT_EQ(TheMenuBar()[m].ItemText[i], fresh_bar[m].ItemText[i]) << m << " " << i;
  EXPECT_EQ(TheSmoothingCurve().SmoothKnots, SmoothingCurve{}.SmoothKnots);
  EXPECT_EQ(TheRasterHeap().Size(), RasterHeap::kDefaultSize);
  EXPECT_EQ(TheRasterHeap().Used(), 0);
  EXPECT_EQ(TheCompiledFormula().CodeLength, 0);
  EXPECT_EQ(TheCompiledFormula().StepCount, 0);
  EXPECT_EQ(TheCompiledFormula().Codes, CompiledFormula{}.Codes);
}

}  // namespace
}  // namespace korvelan
