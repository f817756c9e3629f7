#include "batch/BatchPlot.h"

#include <cmath>
#include <string>

#include "batch/BatchFigure.h"
#include "batch/BatchFiles.h"
#include "formula/WideFormula.h"
#include "frontend/headless/Headless.h"
#include "output/BitmapExport.h"
#include "output/PngFile.h"
#include "output/VectorPlot.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "plot/GraphicsMode.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotInput.h"
#include "plot/PlotScale.h"
#include "plot/PlotterSpace.h"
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
  if (input.formula != nullptr && input.program_form) {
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

// The viewer's plot of a formula with names: its text as the title, the
// curve from the wide form, no letters' legend.
void DrawWidePlot(const PlotInput& input) {
  const std::string text = Utf8ToCp437(input.formula->text);
  korvelan::PlotInput view = PlotInputOf(App());
  view.formula_text = text;
  view.has_function = true;
  view.has_coefficients = true;
  view.coefficients = {};
  view.fit_accepted = input.fitted;
  view.fit_distance = input.distance;
  const WideFormula& formula = *input.formula;
  const std::vector<double>& values = input.values;
  DrawPlotOn(graph(), ThePen(), ThePlotScale(), view, [&](double x, int16_t& error) {
    double value = 0;
    error = EvaluateWide(formula, x, values, value);
    return value;
  });
}

// The picture's bytes for the extension (upper case); false when the
// drawing library fails.
bool PictureBytes(const PlotInput& input, const std::string& ext, char layout, std::string& bytes) {
  if (ext == ".BMP") {
    ComputeAutoScale();
    return ComposeBitmapFile(layout, bytes);
  }
  // The viewer's first picture: graphics mode, the automatic scale, the plot.
  OpenGraphics();
  ComputeAutoScale();
  if (input.formula != nullptr && !input.program_form)
    DrawWidePlot(input);
  else
    DrawPlot();
  const Graph& g = graph();
  if (ext == ".PNG") return EncodeScreenPng(Graph::kWidth, Graph::kHeight, g.Framebuffer(), bytes);
  if (ext == ".SVG") {
    bytes = SvgPlotDocument(g.Recorder());
    return !bytes.empty();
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
  if (ext == ".BMP" && input.formula != nullptr && !input.program_form)
    return Fail(kExitMethodRefused,
                "-o : le fichier bitmap du programme ne montre que les "
                "lettres A à F d'une formule du programme (" +
                    path + ").");
  std::string bytes;
  {
    DrawingMachine drawing;
    FillWorkingState(input);
    if (!PictureBytes(input, ext, layout, bytes))
      return Fail(kExitCannotWrite, "plot : l'image n'a pas pu être dessinée (" + path + ").");
  }
  return WriteOutputFile(path, bytes);
}

// F of a set with the set's coefficients (the wide form's values, in
// doubles): no value where F has none.
FigureCurve CurveOf(const PlotInput& input) {
  return [formula = input.formula, values = input.values](double x) -> std::optional<double> {
    double y = 0;
    if (EvaluateWide(*formula, x, values, y) != 0 || !std::isfinite(y)) return std::nullopt;
    return y;
  };
}

// The figure's view of a set: F, its coefficients' values, and their
// standard errors after a fit.
FigureSet FigureSetOf(const PlotInput& input) {
  FigureSet set;
  set.data = input.data;
  set.confidence = input.confidence;
  set.prediction = input.prediction;
  if (input.formula == nullptr) return set;
  set.curve = CurveOf(input);
  set.formula = input.formula->text;
  const std::vector<std::string>& names = input.formula->names;
  for (size_t c = 0; c < names.size() && c < input.values.size(); ++c)
    set.coefficients.push_back(
        FigureCoefficient{names[c], input.values[c], c < input.fixed.size() && input.fixed[c],
                          c < input.errors.size() ? input.errors[c] : std::nullopt});
  return set;
}

}  // namespace

BatchError RenderPlot(const std::vector<PlotInput>& sets, const Request& r) {
  if (StyleOf(r.plot, r.output_path) == PlotStyle::kFigure) {
    std::vector<FigureSet> figure_sets;
    for (const PlotInput& input : sets) figure_sets.push_back(FigureSetOf(input));
    return RenderFigurePlot(figure_sets, r);
  }
  if (sets.size() != 1)
    return Fail(kExitBadOption,
                "--style screen : l'écran du programme montre un seul fichier de données.");
  return RenderScreen(sets[0], r.output_path, r.layout);
}

}  // namespace korvelan::batch
