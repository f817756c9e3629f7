#pragma once
// One fit as every engine of fit/ takes it: the function F, the points (with
// their standard deviations when weighted), the adjusted coefficients, the
// options of a run and the summary a run gives back. The coefficients
// themselves travel beside the problem, as a CoefficientBlock the engines
// read and write.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "fit/FitModel.h"
#include "fit/FitStatus.h"

namespace korvelan {

// The pass limits the fit command gives the program's engines, which the
// batch mode's mc and lm keep.
inline constexpr int16_t kLeastSquaresPassLimit = 20;
inline constexpr int16_t kLevenbergMarquardtPassLimit = 100;

// The measured points, in table order (x[i], y[i] for i = 0..N-1); sigma is
// empty (unweighted) or one standard deviation of y per point.
struct FitPoints {
  std::span<const double> x;
  std::span<const double> y;
  std::span<const double> sigma{};
  size_t size() const { return x.size() < y.size() ? x.size() : y.size(); }
};

// The adjusted coefficients: index[0..m) are their indices in the block
// (0 for A .. 5 for F), in increasing order.
struct AdjustedSet {
  std::array<size_t, kMaxCoefficients> index{};
  int16_t m = 0;
  size_t operator[](int k) const { return index[static_cast<size_t>(k)]; }
};

// The coefficients A.. of the first `count` whose fixed flag is 0; the flags
// are numbered 1..6, as the working state and the batch mode hold them.
AdjustedSet AdjustedFromFixed(const std::array<int16_t, kMaxCoefficients + 1>& fixed,
                              int16_t count);

// True when m is 0..6 and the first m indices name coefficients of a block.
bool ValidAdjustedSet(const AdjustedSet& adjusted);

// The interval a coefficient is held within; an absent side is open.
struct Bound {
  std::optional<double> lower, upper;
};

// The function, the points and the adjusted coefficients of one fit. It
// holds spans and a reference: what they view outlives it.
struct FitProblem {
  const FitModel& model;
  FitPoints points;
  AdjustedSet adjusted{};  // none: every coefficient stays
  // For the statistics of weighted points: true when sigma are absolute (the
  // covariance unscaled), false when scaled by RSS / ndf.
  bool absolute_sigma = false;
};

// What one run of an engine is asked to do, besides the problem and the
// starting coefficients.
struct EngineOptions {
  // The most passes the run may take (kLeastSquaresPassLimit and
  // kLevenbergMarquardtPassLimit from the fit command).
  int16_t pass_limit = 0;
  // Least squares only: the distance its first pass's change is measured
  // from; 0 for a fit that starts afresh, as the fit command's does.
  double start_distance = 0;
};

// What one run of an engine gives back besides the coefficients. Every
// number in it is finite.
struct FitSummary {
  FitStatus status;       // the engine's, or the evaluator's when F failed
  int passes = 0;         // passes begun (tr: iterations)
  double distance = 0;    // the relative distance (each engine says which)
  double criterion1 = 0;  // Levenberg-Marquardt: of the last normal equations
  double criterion3 = 0;  // Levenberg-Marquardt: |S trial - S| of the last pass
};

// The step of the central difference along a coefficient of value c:
// |1e-5 c|, at least 1e-7.
double DifferenceStep(double c);

// Derivative of F with respect to coefficient j at x, by central difference
// on the working coefficients, with the step DifferenceStep(c). The
// coefficient is put back afterwards, also on failure; a failed evaluation
// leaves its number in error and gives 0.
double CoefficientDerivative(const FitModel& model, CoefficientBlock& coefficients, size_t j,
                             double x, int16_t& error);

// The summary a run starts from: status 0 and `distance`; status 2 instead
// when the problem's adjusted set does not name coefficients of a block (the
// run then ends at once).
FitSummary BeginEngineRun(const FitProblem& problem, double distance);

// The sum of the squared ordinates.
double SumOfSquaredOrdinates(FitPoints points);

// What leaves an engine is always finite: when the distance or an adjusted
// coefficient is not a finite number a Real6 can hold, the status becomes 21
// (an overflow) and a non-finite distance becomes 0. A fatal status is kept.
void SealEngineResult(const CoefficientBlock& coefficients, const AdjustedSet& adjusted,
                      FitSummary& summary);

}  // namespace korvelan
