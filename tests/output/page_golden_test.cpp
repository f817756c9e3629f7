// One reference page compared dot for dot with its checked-in picture.
// KORVELAN_UPDATE_GOLDEN=1 writes the picture anew (look at it before
// committing it, for example through pnmtopng).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "formula/Compiler.h"
#include "graph/PlotFunction.h"
#include "graph/PlotInput.h"
#include "graph/PlotScale.h"
#include "output/PageImage.h"
#include "page_pixels.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

const std::string kGoldenPath = std::string(KORVELAN_GOLDEN_DIR) + "/page_reference.pbm";

// The reference plot of the viewer: a fitted straight line through six
// points, with its two coefficients and its distance, on the automatic
// scale; here with a formula long enough for the title's second line.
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
  app.FormulaText = "A*X+B+0*(X-1)*(X-2)*(X-3)*(X-4)*(X-5)*(X-6)*(X-7)*(X-8)*(X-9)";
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

TEST(PageGoldenTest, ReferencePageMatchesItsPicture) {
  MakeReferenceState();
  ComputeAutoScale();
  PageImage page(ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
  const std::string image = PageToPbm(ComputePageDots(page));

  const char* update = std::getenv("KORVELAN_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream out(kGoldenPath, std::ios::binary);
    out << image;
    ASSERT_TRUE(out.good()) << kGoldenPath;
  }
  std::ifstream in(kGoldenPath, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing " << kGoldenPath << " (KORVELAN_UPDATE_GOLDEN=1 writes it)";
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(golden.size(), image.size());
  // Where the pictures part, as a page line and a column.
  const size_t header = golden.find('\n', golden.find('\n') + 1) + 1;
  for (size_t i = header; i < golden.size(); ++i)
    if (golden[i] != image[i]) {
      const size_t line = (i - header) / 100, column = (i - header) % 100 * 8 + 1;
      FAIL() << "the page differs from " << kGoldenPath << " on page line " << line
             << " near column " << column;
    }
}

}  // namespace
}  // namespace korvelan
