// The scale of a plot: the automatic limits from the points and their
// graduation into 8 x and 4 y intervals.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot/PlotScale.h"

namespace korvelan {
namespace {

TEST(PlotScaleTest, AutoScaleLimitsWidenTheExtentOfThePoints) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
    WantedLimits want;
  };
  const Case cases[] = {
      {"a tenth of the spread on each side", {0, 10, 4}, {5, 0, 2}, {-1, 11, -0.5, 5.5}},
      {"one point at the origin", {0}, {0}, {-1, 1, -1, 1}},
      {"equal points: 0.1 % of the magnitudes",
       {1000, 1000},
       {-2, -2},
       {998, 1002, -2.004, -1.996}},
      {"a spread below 0.1 % counts as none",
       {100, 100.1},
       {1, 1},
       {99.7999, 100.3001, 0.998, 1.002}},
      {"tiny magnitudes get a margin of 1",
       {1e-35},
       {-1e-35},
       {1e-35 - 1, 1e-35 + 1, -1e-35 - 1, 1 - 1e-35}},
  };
  for (const Case& c : cases) {
    std::vector<double> x{0}, y{0};  // index 0 unused
    x.insert(x.end(), c.x.begin(), c.x.end());
    y.insert(y.end(), c.y.begin(), c.y.end());
    WantedLimits w = AutoScaleLimits(x.data(), y.data(), static_cast<int>(c.x.size()));
    EXPECT_NEAR(w.x_low, c.want.x_low, 1e-9) << c.what;
    EXPECT_NEAR(w.x_high, c.want.x_high, 1e-9) << c.what;
    EXPECT_NEAR(w.y_low, c.want.y_low, 1e-9) << c.what;
    EXPECT_NEAR(w.y_high, c.want.y_high, 1e-9) << c.what;
  }
}

TEST(PlotScaleTest, GraduateLimitsChoosesStepsAndSnapsTheLowerLimit) {
  struct Case {
    const char* what;
    double low, high;  // wanted x limits; y is graduated the same way below
    double min, step, mantissa;
    int exponent;
    double max;
  };
  const Case cases[] = {
      {"0 .. 8", 0, 8, 0, 1, 1, 0, 8},
      {"0 .. 80", 0, 80, 0, 10, 1, 1, 80},
      {"0 .. 800", 0, 800, 0, 100, 1, 2, 800},
      {"0 .. 0.5", 0, 0.5, 0, 0.1, 1, -1, 0.8},
      {"-2.3 snaps down to -3", -2.3, 4.5, -3, 1, 1, 0, 5},
      {"-2 is on the grid and stays", -2, 4.5, -2, 1, 1, 0, 6},
      {"mantissa 2", 0, 12, 0, 2, 2, 0, 16},
      {"mantissa 2.5", 0, 18, 0, 2.5, 2.5, 0, 20},
      {"mantissa 5", 0, 30, 0, 5, 5, 0, 40},
      {"positive lower limit truncates down", 3.7, 11, 3, 1, 1, 0, 11},
      // The first pass gives step 1 and -3, which only reaches 5: the second
      // pass graduates -3 .. 5.5 again, with step 2 and -4.
      {"a second pass", -2.3, 5.5, -4, 2, 2, 0, 12},
      {"one point at the origin", -1, 1, -1, 0.25, 2.5, -1, 1},
  };
  for (const Case& c : cases) {
    PlotScale s = GraduateLimits(c.low, c.high, 0, 4);
    EXPECT_NEAR(s.XMin, c.min, 1e-12) << c.what;
    EXPECT_NEAR(s.XStep, c.step, 1e-12) << c.what;
    EXPECT_EQ(s.XMantissa, c.mantissa) << c.what;
    EXPECT_EQ(s.XExponent, c.exponent) << c.what;
    EXPECT_NEAR(s.XPower, std::pow(10.0, c.exponent), 1e-15) << c.what;
    EXPECT_NEAR(s.XMax, c.max, 1e-12) << c.what;
  }
}

TEST(PlotScaleTest, TheAxesAreGraduatedIndependently) {
  PlotScale s = GraduateLimits(0, 8, -0.3, 1.1);
  EXPECT_EQ(s.XStep, 1);
  EXPECT_EQ(s.XMin, 0);
  EXPECT_EQ(s.XMax, 8);
  // 1.4 / 4 = 0.35: mantissa 5, power 0.1; -0.3 is off the grid of 0.5 and
  // snaps down to -0.5, from which 4 steps reach 1.5.
  EXPECT_NEAR(s.YStep, 0.5, 1e-15);
  EXPECT_EQ(s.YMantissa, 5);
  EXPECT_EQ(s.YExponent, -1);
  EXPECT_NEAR(s.YMin, -0.5, 1e-15);
  EXPECT_NEAR(s.YMax, 1.5, 1e-15);
}

// Whatever the wanted limits, the loop ends with a usable scale: finite
// positive steps, lower limits on their grid, frame edges 8 and 4 steps up.
TEST(PlotScaleTest, GraduateLimitsAlwaysEndsWithAUsableScale) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double x_low, x_high, y_low, y_high;
  };
  const Case cases[] = {
      {"equal x limits", 5, 5, 0, 4},
      {"equal y limits at zero", 0, 8, 0, 0},
      {"both axes equal", 3, 3, 7, 7},
      {"reversed limits", 8, 0, 4, 0},
      // What the scale dialog's 0.999999 factor makes of close large limits.
      {"upper limit pushed below the lower", 1e30, 1.0000001e30 * 0.999999, 0, 4},
      {"limits too close to resolve", 1e20, 1e20 * (1 + 1e-15), 0, 4},
      {"the largest stored reals", -1.7e38, 1.7e38, -1.7e38, 1.7e38},
      {"beyond every real", -1e300, 1e300, 0, 4},
      {"infinite", -inf, inf, 0, 4},
      {"not a number", nan, 8, 0, nan},
      {"tiny spans", 1e-38, 2e-38, -3e-39, 3e-39},
  };
  for (const Case& c : cases) {
    PlotScale s = GraduateLimits(c.x_low, c.x_high, c.y_low, c.y_high);
    for (double v : {s.XMin, s.YMin, s.XStep, s.YStep, s.XMax, s.YMax, s.XPower, s.YPower})
      EXPECT_TRUE(std::isfinite(v)) << c.what;
    EXPECT_GT(s.XStep, 0) << c.what;
    EXPECT_GT(s.YStep, 0) << c.what;
    EXPECT_GT(s.XMax, s.XMin) << c.what;
    EXPECT_GT(s.YMax, s.YMin) << c.what;
    EXPECT_EQ(s.XStep, s.XMantissa * s.XPower) << c.what;
    EXPECT_EQ(s.YStep, s.YMantissa * s.YPower) << c.what;
  }
}

TEST(PlotScaleTest, GraduatedLimitsCoverTheWantedOnes) {
  // A spread of wanted limits: the frame holds them and starts on its grid.
  for (double low : {-1234.5, -2.3, -0.07, 0.0, 0.001, 17.0, 4.4e6}) {
    for (double span : {0.0011, 0.5, 3.0, 77.0, 1e5, 3e9}) {
      double high = low + span;
      PlotScale s = GraduateLimits(low, high, -span, low);
      EXPECT_LE(s.XMin, low) << low << " " << span;
      EXPECT_GE(s.XMax, high - std::fabs(high) * 1e-12) << low << " " << span;
      double q = s.XMin / s.XStep;
      EXPECT_NEAR(q, std::round(q), 1e-6) << low << " " << span;
      EXPECT_NEAR(s.XMax, s.XMin + 8 * s.XStep, std::fabs(s.XMax) * 1e-12 + 1e-300);
      EXPECT_NEAR(s.YMax, s.YMin + 4 * s.YStep, std::fabs(s.YMax) * 1e-12 + 1e-300);
      EXPECT_TRUE(s.XMantissa == 1 || s.XMantissa == 2 || s.XMantissa == 2.5 || s.XMantissa == 5);
    }
  }
}

TEST(PlotScaleTest, AdjustScaleFillsTheSharedScaleAndGivesTheUpperEdges) {
  double x_max = 0, y_max = 0;
  AdjustScale(0, 80, 0, 0.5, x_max, y_max);
  EXPECT_EQ(x_max, 80);
  EXPECT_NEAR(y_max, 0.8, 1e-12);  // 0.5 / 4 = 0.125: step 0.2 (mantissa 2)
  EXPECT_EQ(ThePlotScale().XExponent, 1);
  EXPECT_EQ(ThePlotScale().YExponent, -1);
  EXPECT_EQ(ThePlotScale().YMantissa, 2);
  EXPECT_EQ(ThePlotScale().XMax, x_max);
  EXPECT_EQ(ThePlotScale().YMax, y_max);
}

// The frame of a graduated scale, graduated again, gives the same scale: a
// cancelled zoom redraws the same graph.
TEST(PlotScaleTest, AGraduatedFrameGraduatesToItself) {
  for (double low : {-1234.5, -2.3, -0.07, 0.0, 0.001, 17.0, 4.4e6, 3e-20})
    for (double span : {0.0011, 0.3, 0.5, 3.0, 4.0, 77.0, 1e5, 3e9}) {
      PlotScale s = GraduateLimits(low, low + span, low, low + span / 3);
      PlotScale t = GraduateLimits(s.XMin, s.XMax, s.YMin, s.YMax);
      EXPECT_EQ(t.XMin, s.XMin) << low << " " << span;
      EXPECT_EQ(t.XStep, s.XStep) << low << " " << span;
      EXPECT_EQ(t.YMin, s.YMin) << low << " " << span;
      EXPECT_EQ(t.YStep, s.YStep) << low << " " << span;
      EXPECT_EQ(t.XMax, s.XMax) << low << " " << span;
      EXPECT_EQ(t.YMax, s.YMax) << low << " " << span;
    }
}

}  // namespace
}  // namespace korvelan
