// The axes of a figure: 1-2-5 steps, snug ranges, labels, decades.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "output/FigureTicks.h"

namespace korvelan {
namespace {

std::vector<std::string> Labels(const FigureAxis& axis) {
  std::vector<std::string> labels;
  for (const AxisTick& tick : axis.ticks) labels.push_back(tick.label);
  return labels;
}

TEST(FigureTicks, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double span;
    int intervals;
    double step;
  };
  const Case cases[] = {
      {10, 5, 2},       {10, 10, 1},   {10, 4, 5},   {1, 5, 0.2}, {7.3, 5, 2},
      {0.003, 6, 5e-4}, {1e6, 5, 2e5}, {123, 3, 50}, {1, 1, 1},   {9.9, 1, 10},
  };
  for (const Case& c : cases) {
    const double step = NiceStep(c.span, c.intervals);
    EXPECT_NEAR(step, c.step, c.step * 1e-9) << c.span << " / " << c.intervals;
    EXPECT_LE(c.span / step, c.intervals + 1e-9);
  }
}

TEST(FigureTicks, RangesHugTheDataWithAFewPercent) {
  struct Case {
    double low, high;
    bool log;
    double want_low, want_high;
  };
  const Case cases[] = {
      {0, 100, false, -4, 104},
      {-1, 1, false, -1.08, 1.08},
      {1, 100, true, std::pow(10, -0.08), std::pow(10, 2.08)},
      {5, 5, false, 4.5, 5.5},  // one value: a range around it
      {0, 0, false, -1, 1},
  };
  for (const Case& c : cases) {
    const FigureRange r = SnugRange(c.low, c.high, c.log);
    EXPECT_NEAR(r.low, c.want_low, 1e-9) << c.low << ":" << c.high;
    EXPECT_NEAR(r.high, c.want_high, 1e-9) << c.low << ":" << c.high;
  }
}

TEST(FigureTicks, LabelsArePlainNumbersWithTheirStepsDecimals) {
  struct Case {
    double low, high;
    int intervals;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {-0.4, 10.4, 6, {"0", "2", "4", "6", "8", "10"}},
      {-1.1, 1.1, 5, {"-1.0", "-0.5", "0", "0.5", "1.0"}},
      {0.011, 0.049, 4, {"0.02", "0.03", "0.04"}},
      {1200, 1800, 3, {"1200", "1400", "1600", "1800"}},
      // Large or tiny numbers carry their power of ten in the label.
      {0, 3e6, 3, {"0", "1×10⁶", "2×10⁶", "3×10⁶"}},
      {1.1e6, 1.5e6, 2, {"1.2×10⁶", "1.4×10⁶"}},
      {0, 4e-5, 2, {"0", "2×10⁻⁵", "4×10⁻⁵"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Labels(MakeAxis(c.low, c.high, false, c.intervals)), c.labels)
        << c.low << ":" << c.high;
}

TEST(FigureTicks, LogAxesTickAtDecades) {
  struct Case {
    double low, high;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {0.8, 1200, {"1", "10", "100", "1000"}},
      {1, 50, {"1", "2", "5", "10", "20", "50"}},
      {1e-8, 1e-4, {"10⁻⁸", "10⁻⁷", "10⁻⁶", "10⁻⁵", "10⁻⁴"}},
      {1, 1e20, {"1", "1000", "10⁶", "10⁹", "10¹²", "10¹⁵", "10¹⁸"}},
      // Less than a decade: a linear graduation.
      {2, 8, {"2", "4", "6", "8"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Labels(MakeAxis(c.low, c.high, true, 5)), c.labels) << c.low << ":" << c.high;
}

TEST(FigureTicks, LogAxesHaveMinorTicksBetweenTheirLabels) {
  struct Case {
    double low, high;
    std::vector<double> minor;
  };
  const std::vector<Case> cases = {
      {1, 1000, {2,  3,  4,  5,  6,   7,   8,   9,   20,  30,  40,  50,
                 60, 70, 80, 90, 200, 300, 400, 500, 600, 700, 800, 900}},
      // Over fewer decades 2 and 5 are labelled: the others only.
      {1, 100, {3, 4, 6, 7, 8, 9, 30, 40, 60, 70, 80, 90}},
      {0.5, 3, {}},   // under a decade: a linear axis
      {1, 1e12, {}},  // too many decades
  };
  for (const Case& c : cases) {
    const std::vector<double> minor = MakeAxis(c.low, c.high, true, 5).minor;
    ASSERT_EQ(minor.size(), c.minor.size()) << c.low << ":" << c.high;
    for (size_t i = 0; i < minor.size(); ++i) EXPECT_NEAR(minor[i], c.minor[i], c.minor[i] * 1e-12);
  }
  EXPECT_TRUE(MakeAxis(1, 100, false, 5).minor.empty());
}

TEST(FigureTicks, SpansBeyondTheDoublesEndWithoutTicks) {
  // high - low overflows: no step, no endless graduation.
  EXPECT_TRUE(MakeAxis(-1e308, 1e308, false, 5).ticks.empty());
  EXPECT_LE(MakeAxis(-1e307, 1e307, false, 5).ticks.size(), 11u);
}

TEST(FigureTicks, FractionsAlongLinearAndLogAxes) {
  const FigureAxis linear = MakeAxis(-2, 8, false, 5);
  EXPECT_DOUBLE_EQ(linear.Fraction(3), 0.5);
  EXPECT_DOUBLE_EQ(linear.ValueAt(0.25), 0.5);
  const FigureAxis log = MakeAxis(1, 1e4, true, 5);
  EXPECT_NEAR(log.Fraction(100), 0.5, 1e-12);
  EXPECT_NEAR(log.ValueAt(0.75), 1000, 1e-9);
}

}  // namespace
}  // namespace korvelan
