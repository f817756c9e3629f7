#include "plot/PlotFunction.h"

#include "formula/Evaluator.h"
#include "platform/Machine.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotInput.h"
#include "plot/PlotScale.h"
#include "plot/PlotterSpace.h"
#include "plot/SmoothingCurve.h"
#include "state/AppState.h"

namespace korvelan {

double EvaluatePlotFunction(double x, int16_t& error) {
  AppState& app = App();
  if (app.PlotFunctionMode == 0) return EvaluateLastSmoothing(x, error);
  return EvaluateFormula(TheCompiledFormula(), 0, x, &app.Coefficients[1], error);
}

double EvaluateLastSmoothing(double x, int16_t& error) {
  return EvaluateSmoothing(TheSmoothingCurve(), App().PointCount, x, error);
}

void DrawPlot() {
  DrawPlotOn(graph(), ThePen(), ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
}

}  // namespace korvelan
