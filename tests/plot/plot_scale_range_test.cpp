// The graduated scale of extreme limits stays inside the 6-byte range: the
// scale dialog shows its four limits, and a limit no real holds could never
// be typed back.

#include <gtest/gtest.h>

#include "platform/Real6.h"
#include "plot/PlotScale.h"

namespace korvelan {
namespace {

TEST(PlotScaleRange, GraduatedLimitsOfExtremeDataFitARealOfSixBytes) {
  const double max = kReal6Max;
  const struct {
    double low, high;
  } axes[] = {
      {0, max},
      {-max, max},
      {-max, 0},
      {1.7e38, 1.70141e38},
      {-max, -1e38},
      {1e38, max},
      {-1, max},
      {max * 0.99, max},
      {-max * 1.5, max * 2},
      {1.7014118e38 - 1.7e37, 1.7014118e38 + 1.7e37},
  };
  for (const auto& a : axes) {
    const PlotScale s = GraduateLimits(a.low, a.high, a.low, a.high);
    for (double limit : {s.XMin, s.XMax, s.YMin, s.YMax}) {
      EXPECT_TRUE(FitsReal6(limit)) << a.low << " .. " << a.high << ": " << limit;
    }
    EXPECT_LT(s.XMin, s.XMax) << a.low << " .. " << a.high;
  }
}

}  // namespace
}  // namespace korvelan
