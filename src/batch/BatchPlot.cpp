#include "batch/BatchPlot.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "batch/BatchFiles.h"
#include "frontend/headless/Headless.h"
#include "output/BitmapExport.h"
#include "output/PngFile.h"
#include "output/VectorPlot.h"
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

// The bitmap as the program exports it, into the headless PC's drive C:,
// then copied to the host path.
BatchError ExportBmp(HeadlessPc& pc, const std::string& path, char layout) {
  ComputeAutoScale();
  try {
    ExportBitmap(layout, false);
  } catch (const ScriptExhausted&) {
    // The export waits for a key only after a failure it reported.
    return CannotWrite(path);
  }
  std::ifstream in(pc.HostFile(kBitmapFileName), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) return CannotWrite(path);
  return WriteHostFile(path, bytes.data(), bytes.size()) ? BatchError{} : CannotWrite(path);
}

}  // namespace

BatchError RenderPlot(const PlotInput& input, const std::string& path, char layout) {
  const std::string ext = FileExtension(path);
  if (ext != ".PNG" && ext != ".SVG" && ext != ".PDF" && ext != ".BMP")
    return Fail(kExitBadOption,
                "-o : le nom doit finir par .png, .svg, .pdf ou .bmp (" + path + ").");
  if (input.data->x.size() > static_cast<size_t>(kMaxPoints))
    return Fail(kExitMethodRefused, "plot : le graphique tient au plus " +
                                        std::to_string(kMaxPoints) + " points (il y en a " +
                                        std::to_string(input.data->x.size()) + ").");
  HeadlessPc pc;
  FillWorkingState(input);
  if (ext == ".BMP") return ExportBmp(pc, path, layout);

  // The viewer's first picture: graphics mode, the automatic scale, the plot.
  OpenGraphics();
  ComputeAutoScale();
  DrawPlot();
  const Graph& g = graph();
  const bool written = ext == ".PNG"
                           ? WriteScreenPng(path, Graph::kWidth, Graph::kHeight, g.Framebuffer())
                       : ext == ".SVG" ? WriteSvgPlot(path, g.Recorder())
                                       : WritePdfPlot(path, g.Recorder());
  return written ? BatchError{} : CannotWrite(path);
}

}  // namespace korvelan::batch
