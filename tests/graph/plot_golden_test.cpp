// One reference plot compared pixel for pixel with its checked-in image.
// KORVELAN_UPDATE_GOLDEN=1 writes the image anew (look at it before
// committing it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "formula/Compiler.h"
#include "graph/PlotDrawing.h"
#include "graph/PlotFunction.h"
#include "graph/PlotInput.h"
#include "graph/PlotScale.h"
#include "graph/PlotterSpace.h"
#include "graph_pixels.h"
#include "platform/GraphDump.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

const std::string kGoldenPath = std::string(KORVELAN_GOLDEN_DIR) + "/plot_reference.pbm";

// A fitted straight line through six points, with a distance and two
// coefficients, on an automatic scale.
void MakeReferenceState() {
  ResetAppState();
  AppState& app = App();
  const double xs[] = {1, 2, 3, 4, 5, 6};
  const double ys[] = {2.1, 3.9, 6.2, 7.8, 10.1, 12.0};
  app.PointCount = 6;
  for (int i = 0; i < 6; ++i) {
    app.PointX[static_cast<size_t>(i + 1)] = xs[i];
    app.PointY[static_cast<size_t>(i + 1)] = ys[i];
  }
  app.PointsMissing = 0;
  app.FormulaText = "A*X+B";
  int16_t count = 0, error = 0;
  CompileFunction(app.FormulaText, count, error);
  ASSERT_EQ(error, 0);
  app.CoefficientCount = count;
  app.Coefficients[1] = 1.98;
  app.Coefficients[2] = 0.04;
  app.FunctionMissing = 0;
  app.CoefficientsMissing = 0;
  app.FitState = 0;
  app.FitDistance = 0.0123;
}

TEST(PlotGoldenTest, ReferencePlotMatchesItsImage) {
  MakeReferenceState();
  ComputeAutoScale();
  Graph g;
  EnterGraphics(g);
  PenState pen;
  DrawPlotOn(g, pen, ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
  std::string image = FramebufferToPbm(g);

  const char* update = std::getenv("KORVELAN_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream out(kGoldenPath, std::ios::binary);
    out << image;
    ASSERT_TRUE(out.good()) << kGoldenPath;
  }
  std::ifstream in(kGoldenPath, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing " << kGoldenPath << " (KORVELAN_UPDATE_GOLDEN=1 writes it)";
  std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(golden.size(), image.size());
  // The first differing pixel row, to say where the pictures part.
  size_t first = golden.size();
  for (size_t i = 0; i < golden.size(); ++i)
    if (golden[i] != image[i]) {
      first = i;
      break;
    }
  EXPECT_EQ(first, golden.size()) << "the plot differs from " << kGoldenPath << " at byte "
                                  << first;
}

}  // namespace
}  // namespace korvelan
