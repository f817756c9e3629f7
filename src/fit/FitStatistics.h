#pragma once
// The statistics of a fit at the coefficients it returned: the sum of
// squared residuals, the degrees of freedom, the standard error of each
// adjusted coefficient and their correlations (from (J^T J)^-1, computed
// from J itself, not from the normal equations), R^2 and the relative
// distances. One pure function, for the statistics page of the fit command
// and for the batch mode, so that both show the same numbers.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fit/FitProblem.h"
#include "fit/JacobianSource.h"

namespace korvelan {

// What kept figures from being given, the first that applies in this order
// (every one that applies has its message).
namespace statstatus {
inline constexpr FitStatus kComplete = StatisticsStatus(0);
inline constexpr FitStatus kNoPoint = StatisticsStatus(1);
// A sigma not finite or not above 0.
inline constexpr FitStatus kInvalidSigma = StatisticsStatus(2);
// F or a derivative cannot be computed.
inline constexpr FitStatus kEvaluationFailed = StatisticsStatus(3);
// Every coefficient fixed.
inline constexpr FitStatus kNothingAdjusted = StatisticsStatus(4);
// A zero column of J.
inline constexpr FitStatus kNoEffect = StatisticsStatus(5);
// J^T J singular or nearly so.
inline constexpr FitStatus kSingular = StatisticsStatus(6);
inline constexpr FitStatus kNoDegreesOfFreedom = StatisticsStatus(7);
// A figure beyond the range of a double.
inline constexpr FitStatus kOverflow = StatisticsStatus(8);
}  // namespace statstatus

struct CoefficientStatistics {
  double value = 0;
  bool adjusted = false;   // false: fixed, shown "-FIXE-" with no error
  bool has_error = false;  // standard_error is a figure
  double standard_error = 0;
  bool has_percent = false;  // false also for a value of 0
  double percent = 0;        // 100 * standard_error / |value|
};

// Every number is finite; a figure whose has_ flag is false is 0 and must
// not be shown.
struct FitStatistics {
  FitStatus status = statstatus::kComplete;
  std::vector<std::string> messages;  // French, CP437, one line each
  int points = 0;                     // N
  int adjusted = 0;                   // m
  int ndf = 0;                        // N - m
  bool weighted = false;              // sigma given: rss is chi^2
  bool scaled = false;                // errors scaled by sqrt(RSS / ndf)
  bool has_rss = false;
  double rss = 0;  // sum of w_i (y_i - F(x_i))^2
  bool has_ndf_figures = false;
  double residual_sd = 0;   // sqrt(RSS / ndf)
  double reduced_chi2 = 0;  // RSS / ndf
  bool has_r_squared = false;
  double r_squared = 0;          // 1 - RSS / sum w_i (y_i - mean y)^2, mean weighted
  double reported_distance = 0;  // the distance the fit reported
  bool has_distance = false;
  double distance = 0;  // sqrt(sum (y_i - F(x_i))^2 / sum y_i^2), unweighted
  int16_t count = 0;    // coefficients A.. at indices 0..count-1
  std::array<CoefficientStatistics, kMaxCoefficients> coefficient{};  // [0..count)
  bool has_correlation = false;
  // correlation[k][l] for adjusted coefficients at indices k, l.
  std::array<std::array<double, kMaxCoefficients>, kMaxCoefficients> correlation{};
};

// The statistics of the problem's F with `coefficients` (A.. of `count`, the
// problem's adjusted ones among them) on its points, weighted 1/sigma^2 when
// the points have sigma (scaled or not as problem.absolute_sigma says). The
// model's exact derivatives are used when it has them (it is a
// JacobianSource, as the compiled formula is), the engines' central
// differences else. reported_distance is passed through.
FitStatistics ComputeFitStatistics(const FitProblem& problem, const CoefficientBlock& coefficients,
                                   int16_t count, double reported_distance);

}  // namespace korvelan
