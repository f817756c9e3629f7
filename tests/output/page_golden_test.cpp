// One reference page compared dot for dot with its checked-in picture.
// KORVELAN_UPDATE_GOLDEN=1 writes the picture anew (look at it before
// committing it, for example through pnmtopng).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "formula/Compiler.h"
#include "output/PageImage.h"
#include "page_pixels.h"
#include "plot/PlotFunction.h"
#include "plot/PlotInput.h"
#include "plot/PlotScale.h"
#include "state/AppState.h"
#include "support/Golden.h"
#include "support/ReferencePlot.h"

namespace korvelan {
namespace {

const std::string kGoldenPath = test_support::GoldenPath("page_reference.pbm");

// The reference plot of the viewer: a fitted straight line through six
// points, with its two coefficients and its distance, on the automatic
// scale; here with a formula long enough for the title's second line.
void MakeReferenceState() {
  test_support::MakeReferencePlotState(
      "A*X+B+0*(X-1)*(X-2)*(X-3)*(X-4)*(X-5)*(X-6)*(X-7)*(X-8)*(X-9)");
}

TEST(PageGoldenTest, ReferencePageMatchesItsPicture) {
  MakeReferenceState();
  ComputeAutoScale();
  PageImage page(ThePlotScale(), PlotInputOf(App()), EvaluatePlotFunction);
  const std::string image = PageToPbm(ComputePageDots(page));

  const std::string golden = test_support::ExpectedGolden(kGoldenPath, image);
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
