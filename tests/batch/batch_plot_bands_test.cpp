// plot --band: the bands a figure shades agree with the delta method as
// scipy computes it (curve_fit's covariance, Student's quantile), computed
// at test time by Debian's Python, for a fit with a fixed coefficient and a
// weighted one too.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "batch/BatchArguments.h"
#include "batch/BatchData.h"
#include "batch/BatchFit.h"
#include "batch/BatchPlotBands.h"
#include "formula/WideFormula.h"
#include "output/figure_fixture.h"

namespace korvelan {
namespace {

using namespace batch;

constexpr const char* kPoints =
    "1 2.70 0.05\n2 3.62 0.05\n3 4.93 0.1\n4 6.62 0.1\n5 8.99 0.1\n6 12.07 0.2\n7 16.35 0.2\n"
    "8 22.01 0.3\n";

struct Case {
  const char* what;
  std::vector<std::string> options;
  bool sigma;
  const char* b_fixed;  // "-": fitted
};

TEST(BatchPlotBands, AgreeWithScipy) {
  batchtest::TempDir dir;
  {
    std::FILE* f = std::fopen(dir.Path("points.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(kPoints, f);
    std::fclose(f);
  }
  const std::vector<Case> cases = {
      {"unweighted", {"--start", "A=1,B=0.1", "--prediction-band"}, false, "-"},
      {"B fixed", {"--start", "A=1,B=0.3", "--fix", "B", "--prediction-band"}, false, "0.3"},
      {"weighted", {"--start", "A=1,B=0.1", "--sigma"}, true, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {
        "plot", dir.Path("points.txt"), "A*EXP(B*X)", "--fit", "--band", "0.9",
        "-o",   dir.Path("b.svg")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Request r;
    ASSERT_FALSE(ParseBatchArguments(args, r).failed());
    std::vector<BatchData> sets(1);
    ASSERT_FALSE(LoadData(r.data[0], r.fit.sigma, false, sets[0]).failed());
    WideFormula formula;
    ASSERT_EQ(CompileWideFormula("A*EXP(B*X)", formula).number, 0);
    const FitInput input{&sets, &formula, false};
    FitOutcome outcome;
    ASSERT_FALSE(RunBatchFit(r.fit, input, outcome).failed());
    PlotBands bands;
    ASSERT_FALSE(ComputePlotBands(r, input, outcome, bands).failed());
    ASSERT_TRUE(bands.confidence[0]);
    EXPECT_EQ(bands.prediction[0].has_value(), !c.sigma);
    const FigureBand& confidence = *bands.confidence[0];
    ASSERT_EQ(confidence.x.size(), kPlotBandPoints);

    const std::vector<size_t> at = {0, 133, 250, kPlotBandPoints - 1};
    std::string command = "printf '" + std::string(kPoints) + "'";
    if (!c.sigma) command += " | cut -d' ' -f1,2";
    command +=
        " | " + batchtest::Quote(KORVELAN_PYTHON) + " " +
        batchtest::Quote(std::string(KORVELAN_TEST_DATA_DIR) + "/../batch/plot_band_reference.py") +
        " 0.9 " + c.b_fixed;
    for (size_t i : at) {
      char x[40];
      std::snprintf(x, sizeof x, " %.17g", confidence.x[i]);
      command += x;
    }
    std::istringstream lines(figure_test::CommandOutput(command));
    for (size_t i : at) {
      double x = 0, low = 0, high = 0;
      std::string prediction_low, prediction_high;
      ASSERT_TRUE(lines >> x >> low >> high >> prediction_low >> prediction_high) << i;
      const double width = high - low;
      EXPECT_NEAR(confidence.low[i], low, 1e-6 * width) << i;
      EXPECT_NEAR(confidence.high[i], high, 1e-6 * width) << i;
      if (bands.prediction[0]) {
        EXPECT_NEAR(bands.prediction[0]->low[i], std::stod(prediction_low), 1e-6 * width) << i;
        EXPECT_NEAR(bands.prediction[0]->high[i], std::stod(prediction_high), 1e-6 * width) << i;
      }
    }
  }
}

}  // namespace
}  // namespace korvelan
