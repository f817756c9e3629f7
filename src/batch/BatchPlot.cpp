#include "batch/BatchPlot.h"

#include <cmath>
#include <memory>
#include <string>

#include "batch/BatchFigure.h"
#include "batch/BatchFiles.h"
#include "formula/CompiledFormula.h"
#include "formula/Evaluator.h"
#include "frontend/headless/Headless.h"
#include "output/BitmapExport.h"
#include "output/PngFile.h"
#include "output/VectorPlot.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "plot/GraphicsMode.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotScale.h"
#include "state/AppState.h"

namespace korvelan::batch {

namespace {

// The working state the viewer would show for this input.
void FillWorkingState(const PlotInput& input) {
  ResetAppState();
  AppState& app = App();
  const BatchData& data = *input.data;
  app.PointCount = static_cast<int16_t>(data.x.size());
  for (size_t i = 0; i < data.x.size(); ++i) {
    app.PointX[i + 1] = data.x[i];
    app.PointY[i + 1] = data.y[i];
  }
  app.PointsMissing = data.x.size() < 2 ? 1 : 0;
  if (input.has_formula) {
    app.FormulaText = input.coefficients.formula;
    app.FunctionMissing = 0;
    app.CoefficientsMissing = 0;
    app.CoefficientCount = input.coefficients.count;
    app.Coefficients = input.coefficients.value;
    app.CoefficientFixed = input.coefficients.fixed;
  }
  app.FitState = input.fitted ? fit_state::kAccepted : fit_state::kStale;
  app.FitDistance = input.distance;
}

// A machine of its own for the drawing, with no drive at all: the picture
// is made in memory and nothing of the virtual PC reaches the disk.
struct DrawingMachine {
  DrawingMachine() : machine(frontend) {
    machine.printer().SetRecording(true);
    machine.printer().SetSinkEnabled(false);
  }
  HeadlessFrontend frontend;
  Machine machine;
};

// The picture's bytes for the extension (upper case); false when the
// drawing library fails.
bool PictureBytes(const std::string& ext, char layout, std::string& bytes) {
  if (ext == ".BMP") {
    ComputeAutoScale();
    return ComposeBitmapFile(layout, bytes);
  }
  // The viewer's first picture: graphics mode, the automatic scale, the plot.
  OpenGraphics();
  ComputeAutoScale();
  DrawPlot();
  const Graph& g = graph();
  if (ext == ".PNG") return EncodeScreenPng(Graph::kWidth, Graph::kHeight, g.Framebuffer(), bytes);
  if (ext == ".SVG") {
    bytes = SvgPlotDocument(g.Recorder());
    return true;
  }
  return PdfPlotDocument(g.Recorder(), bytes);
}

// The screen's picture of one set, as the graph viewer shows it.
BatchError RenderScreen(const PlotInput& input, const std::string& path, char layout) {
  const std::string ext = FileExtension(path);
  if (input.data->x.size() > static_cast<size_t>(kMaxPoints))
    return Fail(kExitMethodRefused, "plot : le graphique tient au plus " +
                                        std::to_string(kMaxPoints) + " points (il y en a " +
                                        std::to_string(input.data->x.size()) + ").");
  std::string bytes;
  {
    DrawingMachine drawing;
    FillWorkingState(input);
    if (!PictureBytes(ext, layout, bytes))
      return Fail(kExitCannotWrite, "plot : l'image n'a pas pu être dessinée (" + path + ").");
  }
  return WriteOutputFile(path, bytes);
}

// F of a set with the set's coefficients. The program has one compiled
// formula: the curves of sets whose formulas differ (application files)
// compile theirs again when their turn comes; `compiled` says whose it is.
FigureCurve CurveOf(const PlotInput& set, const std::shared_ptr<std::string>& compiled) {
  return [setup = set.coefficients, compiled](double x) -> std::optional<double> {
    if (*compiled != setup.formula) {
      CoefficientSetup again;
      if (CompileBatchFormula(setup.formula, true, again).failed()) return std::nullopt;
      *compiled = setup.formula;
    }
    int16_t error = 0;
    const double y = EvaluateFormula(TheCompiledFormula(), 0, x, &setup.value[1], error);
    if (error != 0 || !std::isfinite(y)) return std::nullopt;
    return y;
  };
}

// The figure's view of a set: F, its coefficients' values, and their
// standard errors after a fit.
FigureSet FigureSetOf(const PlotInput& input, const std::shared_ptr<std::string>& compiled) {
  FigureSet set;
  set.data = input.data;
  if (!input.has_formula) return set;
  const CoefficientSetup& c = input.coefficients;
  set.curve = CurveOf(input, compiled);
  set.formula = Cp437ToUtf8(c.formula);
  for (int k = 1; k <= c.count; ++k) {
    const size_t i = static_cast<size_t>(k);
    FigureCoefficient coefficient{LetterName(k), c.value[i], c.fixed[i] != 0, std::nullopt};
    if (input.has_statistics && input.statistics.coefficient[i - 1].has_error)
      coefficient.standard_error = input.statistics.coefficient[i - 1].standard_error;
    set.coefficients.push_back(coefficient);
  }
  return set;
}

}  // namespace

BatchError RenderPlot(const std::vector<PlotInput>& sets, const Request& r) {
  if (StyleOf(r.plot, r.output_path) == PlotStyle::kFigure) {
    const auto compiled = std::make_shared<std::string>();
    std::vector<FigureSet> figure_sets;
    for (const PlotInput& input : sets) figure_sets.push_back(FigureSetOf(input, compiled));
    return RenderFigurePlot(figure_sets, r);
  }
  if (sets.size() != 1)
    return Fail(kExitBadOption,
                "--style screen : l'écran du programme montre un seul fichier de données.");
  return RenderScreen(sets[0], r.output_path, r.layout);
}

}  // namespace korvelan::batch
