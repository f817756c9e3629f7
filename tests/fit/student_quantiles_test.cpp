// The quantiles of Student's t and of F(1, ndf) on a table from one degree
// of freedom to many and from the centre to far tails: against the closed
// forms of 1, 2 and 4 degrees of freedom to the last digits, and against
// scipy.stats (its inverses, good to about 1e-9, and its distributions,
// exact to rounding, at our quantiles).

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "CurveTestSupport.h"
#include "fit/StudentQuantiles.h"

namespace korvelan {
namespace {

const std::vector<double> kProbabilities = {0.5000001, 0.6,       0.84135, 0.975,
                                            0.995,     0.9999995, 0.025,   1e-6};
const std::vector<double> kNdfs = {1, 2, 3, 5, 12, 30, 117, 1000, 1e5};
const std::vector<double> kLevels = {0.6827, 0.9, 0.95, 0.99, 0.9999};

TEST(StudentQuantiles, MatchTheClosedFormsOfFewDegreesOfFreedom) {
  constexpr double kPi = 3.14159265358979323846;
  // Each form written where it keeps its own digits: the cotangent of the
  // small tail for one degree of freedom; four away from the centre only.
  struct Form {
    double ndf;
    double (*quantile)(double p);
    bool centre;
  };
  const Form forms[] = {
      {1,
       [](double p) {
         if (p > 0.25 && p < 0.75) return std::tan(kPi * (p - 0.5));
         return p < 0.5 ? -1 / std::tan(kPi * p) : 1 / std::tan(kPi * (1 - p));
       },
       true},
      {2, [](double p) { return (2 * p - 1) / std::sqrt(2 * p * (1 - p)); }, true},
      {4,
       [](double p) {
         const double root = std::sqrt(4 * p * (1 - p));
         const double t = 2 * std::sqrt(std::cos(std::acos(root) / 3) / root - 1);
         return p < 0.5 ? -t : t;
       },
       false},
  };
  for (const Form& f : forms)
    for (double p : kProbabilities) {
      if (!f.centre && std::fabs(p - 0.5) < 0.05) continue;
      const double want = f.quantile(p);
      EXPECT_NEAR(*StudentQuantile(p, f.ndf), want, 1e-12 * std::fabs(want))
          << "p=" << p << " ndf=" << f.ndf;
    }
}

// How close two exact computations of a tail can be: the rounding of
// ndf / (ndf + t^2) alone moves it by about ndf eps.
double Digits(double ndf) {
  return 1e-12 + ndf * 1e-15;
}

TEST(StudentQuantiles, AgreeWithScipyFromTheCentreToTheTails) {
  std::ostringstream in;
  in << "mode quantiles\n";
  for (double ndf : kNdfs)
    for (double p : kProbabilities) in << "q " << curvetest::Exact(p) << ' ' << ndf << '\n';
  for (double ndf : kNdfs)
    for (double level : kLevels) in << "f " << curvetest::Exact(level) << ' ' << ndf << '\n';
  for (double ndf : kNdfs)
    for (double p : kProbabilities)
      in << "c " << curvetest::Exact(*StudentQuantile(p, ndf)) << ' ' << ndf << '\n';
  for (double ndf : kNdfs)
    for (double level : kLevels)
      in << "g " << curvetest::Exact(*FisherOneQuantile(level, ndf)) << ' ' << ndf << '\n';
  const std::vector<double> want =
      curvetest::PythonNumbers("uncertainty_reference.py", in.str(), "quantiles.txt");
  const size_t block = kNdfs.size() * (kProbabilities.size() + kLevels.size());
  ASSERT_EQ(want.size(), 2 * block);
  size_t i = 0, tail = block;
  for (double ndf : kNdfs)
    for (double p : kProbabilities) {
      const double t = *StudentQuantile(p, ndf);
      EXPECT_NEAR(t, want[i], 5e-9 * std::fabs(want[i])) << "p=" << p << " ndf=" << ndf;
      // scipy's tail beyond our t is the probability asked for.
      const double asked = t < 0 ? p : 1 - p;
      EXPECT_NEAR(want[tail], asked, Digits(ndf) * asked) << "p=" << p << " ndf=" << ndf;
      ++i;
      ++tail;
    }
  for (double ndf : kNdfs)
    for (double level : kLevels) {
      const double f = *FisherOneQuantile(level, ndf);
      EXPECT_NEAR(f, want[i], 1e-8 * want[i]) << "level=" << level << " ndf=" << ndf;
      EXPECT_NEAR(want[tail], 1 - level, Digits(ndf) * (1 - level))
          << "level=" << level << " ndf=" << ndf;
      // The two-sided t factor is its square root.
      EXPECT_DOUBLE_EQ(*TwoSidedStudentFactor(level, ndf), std::sqrt(f));
      ++i;
      ++tail;
    }
}

TEST(StudentQuantiles, RefuseWhatHasNoQuantile) {
  struct Case {
    double p, ndf;
  };
  for (const Case c : {Case{0, 5}, Case{1, 5}, Case{-0.1, 5}, Case{0.5, 0}, Case{0.9, -2},
                       Case{std::nan(""), 5}, Case{0.9, INFINITY}}) {
    EXPECT_FALSE(StudentQuantile(c.p, c.ndf).has_value()) << c.p << ' ' << c.ndf;
    EXPECT_FALSE(TwoSidedStudentFactor(c.p, c.ndf).has_value()) << c.p << ' ' << c.ndf;
    EXPECT_FALSE(FisherOneQuantile(c.p, c.ndf).has_value()) << c.p << ' ' << c.ndf;
  }
}

}  // namespace
}  // namespace korvelan
