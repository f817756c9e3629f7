// The fit command's distance is a result kept in the state file, whose reals
// are 6-byte ones: a distance beyond them (ordinates near zero against a
// curve far from them) is kept as the largest real, the way the editors keep
// a value typed beyond it, and the state file holds exactly that.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "FitTestSupport.h"
#include "fit/FitCommand.h"
#include "frontend/headless/Headless.h"
#include "platform/Real6.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "state/StateFiles.h"
#include "state/StateRecord.h"

namespace korvelan {
namespace {

using fittest::LambdaModel;

const LambdaModel kLine([](double x, const double* c, int16_t&) { return c[0] * x + c[1]; });

class FitDistanceRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    App().FormulaText = "A*X+B";
    App().CoefficientsMissing = 0;
    App().PointsMissing = 0;
    App().CoefficientCount = 2;
    App().PointCount = 4;
    for (int i = 1; i <= 4; ++i) {
      App().PointX[i] = i;
      App().PointY[i] = 1e-25;
    }
  }
  double FitDistanceOnDisk() {
    std::ifstream in(pc.HostFile("FONC-DE.F"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.size(), kStateRecordSize);
    if (bytes.size() != kStateRecordSize) return -1;
    return GetReal6(bytes, state_offset::kFitDistance);
  }
  HeadlessPc pc;
};

TEST_F(FitDistanceRangeTest, ADistanceBeyondTheRealsIsKeptAsTheLargestOne) {
  struct Case {
    const char* what;
    int16_t method;
    double a;     // F = A*X + 0 against ordinates of 1E-25
    bool beyond;  // the distance is beyond the 6-byte reals
  };
  // Both coefficients are fixed: the fit only measures them.
  const Case cases[] = {
      {"least squares", kLeastSquaresMethod, 1e15, true},
      {"Levenberg-Marquardt", kLevenbergMarquardtMethod, 1e15, true},
      {"least squares, within the reals", kLeastSquaresMethod, 1e5, false},
  };
  App().CoefficientFixed[1] = App().CoefficientFixed[2] = 1;
  for (const Case& c : cases) {
    App().Coefficients[1] = c.a;
    App().Coefficients[2] = 0;
    pc.fe().Key("Enter");
    ASSERT_TRUE(RunScript([&] { FitCommandWith(kLine, c.method); })) << c.what;
    double residuals = 0, ordinates = 0;
    for (int i = 1; i <= 4; ++i) {
      residuals += std::pow(c.a * App().PointX[i] - App().PointY[i], 2);
      ordinates += std::pow(App().PointY[i], 2);
    }
    const double measured = std::sqrt(residuals / ordinates);
    if (c.beyond) {
      ASSERT_GT(measured, kReal6Max) << c.what << ": the fixture must go beyond the reals";
      EXPECT_EQ(App().FitDistance, kReal6Max) << c.what;
    } else {
      EXPECT_NEAR(App().FitDistance, measured, measured * 1e-12) << c.what;
    }
    ASSERT_EQ(SaveState(), 0) << c.what;
    EXPECT_EQ(FitDistanceOnDisk(), RoundToReal6(App().FitDistance)) << c.what;
  }
}

}  // namespace
}  // namespace korvelan
