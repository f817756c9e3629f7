#include "shell/ProgramState.h"

#include "formula/CompiledFormula.h"
#include "output/RasterHeap.h"
#include "plot/GraphicsMode.h"
#include "plot/PlotScale.h"
#include "plot/PlotterSpace.h"
#include "plot/SmoothingCurve.h"
#include "shell/MenuLoop.h"
#include "shell/MenuModel.h"
#include "state/AppState.h"
#include "ui/MenuCells.h"
#include "ui/ShadowScreen.h"

namespace korvelan {

void ResetProgramState() {
  ResetAppState();
  Shadow() = ShadowScreen{};
  MenuBuffer() = MenuCells{};
  TheGraphicsState() = GraphicsState{};
  ThePlotScale() = PlotScale{};
  ThePen() = PenState{};
  ResetMenuRun();
  // The model of the start settings, which ResetAppState has put back.
  BuildMenuModel();
  TheSmoothingCurve() = SmoothingCurve{};
  TheRasterHeap() = RasterHeap{};
  TheCompiledFormula() = CompiledFormula{};
}

}  // namespace korvelan
