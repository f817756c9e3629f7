// Confidence and prediction bands by the delta method against the same
// computation in scipy (its own fit, complex-step gradients, t.ppf), on the
// peers' curves, weighted and not; the points where F has no value; the
// coefficients stopped by a bound.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "UncertaintyTestSupport.h"
#include "fit/ConfidenceBands.h"

namespace korvelan {
namespace {

using uncertaintytest::FitCurve;
using uncertaintytest::PeerCurves;

// |got - want| within 1e-6 of the band's scale at that x.
void ExpectSixDigits(double got, double want, double scale, const char* what, double x) {
  EXPECT_NEAR(got, want, 1e-6 * scale) << what << " at x=" << x;
}

TEST(ConfidenceBand, AgreesWithTheDeltaMethodInScipy) {
  struct Variant {
    const char* name;
    bool weighted;
    std::optional<double> new_sigma;
    double level;
  };
  const Variant variants[] = {
      {"unweighted, 95 %", false, std::nullopt, 0.95},
      {"unweighted, 68.27 %", false, std::nullopt, 0.6827},
      {"weighted, sigma of a new point given", true, 0.12, 0.9},
  };
  for (const uncertaintytest::PeerCurve& curve : PeerCurves())
    for (const Variant& v : variants) {
      SCOPED_TRACE(std::string(curve.name) + ", " + v.name);
      const auto fitted = FitCurve(curve, 40, v.weighted);
      // Inside the data, at its ends and beyond them.
      const double span = curve.x_high - curve.x_low;
      std::vector<double> xs = EvenlySpacedAbscissae(fitted->sets[0].points, 7);
      xs.push_back(curve.x_high + 0.1 * span);
      const ConfidenceBand band = ComputeConfidenceBand(
          fitted->Problem(), 0, fitted->parameters, fitted->statistics, xs, {v.level, v.new_sigma});
      ASSERT_TRUE(band.available) << band.message;
      ASSERT_TRUE(band.has_prediction);
      std::ostringstream in;
      in << "mode band\n" << uncertaintytest::PeerInput(curve, *fitted);
      in << "level " << curvetest::Exact(v.level) << "\n";
      if (v.new_sigma) in << "newsigma " << curvetest::Exact(*v.new_sigma) << "\n";
      in << "bandx";
      for (double x : xs) in << ' ' << curvetest::Exact(x);
      in << '\n';
      const std::vector<double> want =
          curvetest::PythonNumbers("uncertainty_reference.py", in.str(), "band.txt");
      ASSERT_EQ(want.size(), 5 * xs.size());
      ASSERT_EQ(band.points.size(), xs.size());
      for (size_t i = 0; i < xs.size(); ++i) {
        const BandPoint& p = band.points[i];
        const double* w = &want[5 * i];
        ASSERT_EQ(p.error, 0);
        const double scale = std::fabs(w[4] - w[3]);
        ExpectSixDigits(p.value, w[0], scale, "value", p.x);
        ExpectSixDigits(p.confidence_low, w[1], scale, "confidence low", p.x);
        ExpectSixDigits(p.confidence_high, w[2], scale, "confidence high", p.x);
        ExpectSixDigits(p.prediction_low, w[3], scale, "prediction low", p.x);
        ExpectSixDigits(p.prediction_high, w[4], scale, "prediction high", p.x);
        // And the widths themselves to six digits.
        EXPECT_NEAR(p.confidence_high - p.confidence_low, w[2] - w[1], 1e-6 * (w[2] - w[1]));
      }
    }
}

TEST(ConfidenceBand, WeightedWithoutTheSigmaOfANewPointHasOnlyTheConfidenceBand) {
  const auto fitted = FitCurve(PeerCurves()[0], 30, true);
  const std::vector<double> xs = {0.5, 2};
  const ConfidenceBand band =
      ComputeConfidenceBand(fitted->Problem(), 0, fitted->parameters, fitted->statistics, xs, {});
  ASSERT_TRUE(band.available);
  EXPECT_FALSE(band.has_prediction);
  EXPECT_FALSE(band.note.empty());
  for (const BandPoint& p : band.points) EXPECT_LT(p.confidence_low, p.confidence_high);
}

TEST(ConfidenceBand, AnXWhereFHasNoValueLeavesTheOthers) {
  // SQRT has no value below 0, LN none at 0: those x alone are errors.
  const uncertaintytest::PeerCurve curve{"", "A*SQRT(X)+B*LN(X+1)", {2, 1}, {1, 1}, 0.1, 4, 0.05};
  const auto fitted = FitCurve(curve, 20, false);
  const std::vector<double> xs = {1, -0.5, 2, -1, 3};
  const ConfidenceBand band =
      ComputeConfidenceBand(fitted->Problem(), 0, fitted->parameters, fitted->statistics, xs, {});
  ASSERT_TRUE(band.available);
  ASSERT_EQ(band.points.size(), xs.size());
  for (size_t i = 0; i < xs.size(); ++i) {
    SCOPED_TRACE(xs[i]);
    if (xs[i] < 0) {
      EXPECT_NE(band.points[i].error, 0);
    } else {
      EXPECT_EQ(band.points[i].error, 0);
      EXPECT_LT(band.points[i].confidence_low, band.points[i].value);
      EXPECT_LT(band.points[i].prediction_low, band.points[i].confidence_low);
    }
  }
}

TEST(ConfidenceBand, NoBandWithoutDegreesOfFreedomOrAValidLevel) {
  // Two points, two coefficients: no residual variance.
  const uncertaintytest::PeerCurve curve{"", "A*X+B", {2, 1}, {1, 0}, 0, 1, 0.1};
  const auto exact = FitCurve(curve, 2, false);
  const auto enough = FitCurve(curve, 10, false);
  const std::vector<double> xs = {0.5};
  struct Case {
    const char* name;
    const uncertaintytest::FittedCurve& fitted;
    double level;
  };
  for (const Case& c : {Case{"no degree of freedom", *exact, 0.95}, Case{"level 0", *enough, 0},
                        Case{"level 1", *enough, 1}, Case{"level 95", *enough, 95}}) {
    SCOPED_TRACE(c.name);
    const ConfidenceBand band = ComputeConfidenceBand(c.fitted.Problem(), 0, c.fitted.parameters,
                                                      c.fitted.statistics, xs, {c.level, {}});
    EXPECT_FALSE(band.available);
    EXPECT_FALSE(band.message.empty());
    EXPECT_TRUE(band.points.empty());
  }
}

TEST(ConfidenceBand, ACoefficientOnItsBoundDoesNotVary) {
  // A line whose intercept is held at or above 1.5 where the data want about
  // 1: the fit stops on the bound, and the band is that of the slope alone,
  // which has no width at x = 0.
  const uncertaintytest::PeerCurve curve{"", "A*X+B", {2, 1}, {2, 2}, 0, 4, 0.1};
  const auto fitted = FitCurve(curve, 15, false);
  std::vector<Bound> bounds(2);
  bounds[1].lower = 1.5;
  std::vector<double> p = {2, 2};
  CurveFitProblem problem = fitted->Problem();
  problem.bounds = bounds;
  ASSERT_EQ(TrustRegionFit(problem, p, TrustRegionOptions{}).status,
            EngineStatus(fitstatus::kConverged));
  ASSERT_EQ(p[1], 1.5);
  const FitStatistics statistics = BandStatistics(problem, p);
  EXPECT_FALSE(statistics.coefficient[1].adjusted);
  EXPECT_EQ(statistics.ndf, 14);
  const std::vector<double> xs = {0, 2};
  const ConfidenceBand band = ComputeConfidenceBand(problem, 0, p, statistics, xs, {});
  ASSERT_TRUE(band.available);
  EXPECT_EQ(band.points[0].confidence_high - band.points[0].confidence_low, 0);
  EXPECT_GT(band.points[1].confidence_high - band.points[1].confidence_low, 0);
  // Without the bound both vary: the band has a width at x = 0.
  const ConfidenceBand free =
      ComputeConfidenceBand(fitted->Problem(), 0, fitted->parameters, fitted->statistics, xs, {});
  EXPECT_GT(free.points[0].confidence_high - free.points[0].confidence_low, 0.01);
}

TEST(ConfidenceBand, EvenlySpacedAbscissaeCoverTheDataExactly) {
  const std::vector<double> x = {3, -1, 7, 2}, y = {0, 0, 0, 0};
  const FitPoints points{x, y};
  const std::vector<double> five = EvenlySpacedAbscissae(points, 5);
  EXPECT_EQ(five, (std::vector<double>{-1, 1, 3, 5, 7}));
  EXPECT_EQ(EvenlySpacedAbscissae(points, 1), std::vector<double>{-1});
  EXPECT_TRUE(EvenlySpacedAbscissae(FitPoints{}, 5).empty());
}

}  // namespace
}  // namespace korvelan
