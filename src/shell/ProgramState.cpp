/*
 * Assigns a fresh value through the reference each accessor gives, so the singletons keep their
 * addresses and references held elsewhere stay valid. One order matters: the settings must be
 * reset before the menu model is built from them.
 */
#include "shell/ProgramState.h"

#include "formula/CompiledFormula.h"
#include "graph/GraphicsMode.h"
#include "graph/PlotScale.h"
#include "graph/PlotterSpace.h"
#include "output/RasterHeap.h"
#include "shell/MenuLoop.h"
#include "shell/MenuModel.h"
#include "smooth/SmoothingCurve.h"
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
  MenuRun() = MenuRunState{};
  // The model of the start settings, which ResetAppState has put back.
  BuildMenuModel();
  TheSmoothingCurve() = SmoothingCurve{};
  TheRasterHeap() = RasterHeap{};
  TheCompiledFormula() = CompiledFormula{};
}

}  // namespace korvelan
