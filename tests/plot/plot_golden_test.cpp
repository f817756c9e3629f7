// One reference plot compared pixel for pixel with its checked-in image.
// KORVELAN_UPDATE_GOLDEN=1 writes the image anew (look at it before
// committing it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../graph/graph_pixels.h"
#include "formula/Compiler.h"
#include "platform/GraphDump.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotFunction.h"
#include "plot/PlotInput.h"
#include "plot/PlotScale.h"
#include "plot/PlotterSpace.h"
#include "state/AppState.h"
#include "support/Golden.h"
#include "support/ReferencePlot.h"

namespace korvelan {
namespace {

const std::string kGoldenPath = test_support::GoldenPath("plot_reference.pbm");

// A fitted straight line through six points, with a distance and two
// coefficients, on an automatic scale.
void MakeReferenceState() {
  test_support::MakeReferencePlotState();
}

TEST(PlotGoldenTest, ReferencePlotMatchesItsImage) {
  MakeReferenceState();
  ComputeAutoScale();
  Graph g;
  EnterGraphics(g);
  PenState pen;
  DrawPlotOn(g, pen, ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
  std::string image = FramebufferToPbm(g);

  const std::string golden = test_support::ExpectedGolden(kGoldenPath, image);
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
