#include "graph/PlotFunction.h"

#include "formula/Evaluator.h"
#include "graph/PlotDrawing.h"
#include "graph/PlotInput.h"
#include "graph/PlotScale.h"
#include "graph/PlotterSpace.h"
#include "platform/Machine.h"
#include "smooth/SmoothCommand.h"
#include "state/AppState.h"

namespace korvelan {

double EvaluatePlotFunction(double x, int16_t& error) {
  AppState& app = App();
  if (app.PlotFunctionMode == 0) return EvaluateLastSmoothing(x, error);
  return EvaluateFormula(TheCompiledFormula(), 0, x, &app.Coefficients[1], error);
}

void DrawPlot() {
  DrawPlotOn(graph(), ThePen(), ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
}

}  // namespace korvelan
