#pragma once
// The statistics of a fit at the coefficients it returned: the sum of
// squared residuals, the degrees of freedom, the standard error of each
// adjusted coefficient, their covariance and correlations (from
// (J^T W J)^-1, computed from J itself, not from the normal equations), R^2
// and the relative distances. One form for every fit: the program's formula
// (the statistics page of the fit command and the batch mode, so that both
// show the same numbers), a CurveModel of any number of coefficients, several
// sets of points sharing some (the figures over all points, R^2 per set too),
// and errors in x.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fit/CovarianceFactorisation.h"
#include "fit/CurveFitProblem.h"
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

// The figures of one set of points.
struct SetStatistics {
  int points = 0;
  bool has_rss = false;
  double rss = 0;  // of its points
  bool has_r_squared = false;
  double r_squared = 0;  // 1 - its RSS / sum w_i (y_i - its mean y)^2
};

// What the pass over the points leaves for the fit's diagnostics, so that
// they need not evaluate J again: R of the weighted Jacobian in the adjusted
// parameters (R^T R = J^T W J), its factorisation, the gradient J^T e of the
// weighted residuals e_i = (F(x_i) - y_i) / s_i, ||e|| and max |y_i / s_i|;
// with what they were taken from, to be matched (never read through).
struct StatisticsJacobian {
  bool available = false;       // only from ComputeCurveStatistics
  std::vector<size_t> columns;  // the adjusted parameters, increasing
  SquareMatrix r;
  NormalInverse inverse;  // of r (empty when nothing is adjusted)
  std::vector<double> gradient;
  double residual_norm = 0;
  double largest_ordinate = 0;
  std::vector<double> parameters;  // where J was taken
  const CurveModel* model = nullptr;
  struct SetIdentity {
    const double *x = nullptr, *y = nullptr, *sigma = nullptr;
    size_t points = 0, sigmas = 0;
    std::vector<size_t> parameter;  // the set's map as given
  };
  std::vector<SetIdentity> sets;
};

// Whether `jacobian` was taken on these points, this model and these
// parameters.
bool JacobianMatches(const StatisticsJacobian& jacobian, const CurveFitProblem& problem,
                     std::span<const double> parameters);

// Every number is finite; a figure whose has_ flag is false is 0 and must
// not be shown.
struct FitStatistics {
  FitStatus status = statstatus::kComplete;
  std::vector<std::string> messages;  // French, CP437, one line each
  int points = 0;                     // N, over every set
  int adjusted = 0;                   // m
  int ndf = 0;                        // N - m
  bool weighted = false;              // sigma given: rss is chi^2
  bool scaled = false;                // errors scaled by sqrt(RSS / ndf)
  bool has_rss = false;
  // sum of w_i (y_i - F(x_i))^2; with errors in x, sum of
  // w_i (y_i - F(x_i + d_i))^2 + d_i^2 / sx_i^2.
  double rss = 0;
  bool has_ndf_figures = false;
  double residual_sd = 0;   // sqrt(RSS / ndf)
  double reduced_chi2 = 0;  // RSS / ndf
  bool has_r_squared = false;
  // 1 - RSS / sum w_i (y_i - mean y)^2, mean weighted; over several sets,
  // each point's spread about the mean of its own set.
  double r_squared = 0;
  double reported_distance = 0;  // the distance the fit reported
  bool has_distance = false;
  double distance = 0;  // sqrt(sum (y_i - F(x_i))^2 / sum y_i^2), unweighted
  int16_t count = 0;    // coefficients (or parameters) at indices 0..count-1
  std::vector<CoefficientStatistics> coefficient;  // [0..count)
  bool has_correlation = false;                    // and the covariance
  // correlation[k][l] and covariance[k][l] for adjusted ones at indices k,
  // l ([0..count) x [0..count), 0 elsewhere); the covariance is scaled as the
  // standard errors are (standard_error = sqrt(covariance[k][k])).
  std::vector<std::vector<double>> correlation;
  std::vector<std::vector<double>> covariance;
  std::vector<SetStatistics> sets;  // one per set of points
  StatisticsJacobian jacobian;
};

// The statistics of the problem's F with `coefficients` (A.. of `count`, the
// problem's adjusted ones among them) on its points, weighted 1/sigma^2 when
// the points have sigma (scaled or not as problem.absolute_sigma says). The
// model's exact derivatives are used when it has them (it is a
// JacobianSource, as the compiled formula is), the engines' central
// differences else. reported_distance is passed through.
FitStatistics ComputeFitStatistics(const FitProblem& problem, const CoefficientBlock& coefficients,
                                   int16_t count, double reported_distance);

// The statistics of a CurveFitProblem at its parameters (one entry of
// `coefficient` per parameter; the adjusted ones those of
// AdjustedParameters), on every set of points at once, the exact partials
// of the model. `names` name the parameters in the messages (empty: p1,
// p2, ...). Many points are shared out over `threads` (0: every core); the
// figures do not depend on how many.
FitStatistics ComputeCurveStatistics(const CurveFitProblem& problem,
                                     std::span<const double> parameters,
                                     std::span<const std::string> names = {}, int threads = 0);

// The same into `into`, whose storage is reused: for figures computed row
// after row. The result is the one the function above returns.
void ComputeCurveStatistics(const CurveFitProblem& problem, std::span<const double> parameters,
                            std::span<const std::string> names, int threads, FitStatistics& into);

// The same for the fit with errors in x of the problem's one set, at the
// parameters and shifts d_i it found (sigma_x empty: 1). The covariance is
// ODRPACK's: of the coefficients with the shifts eliminated,
// (sum_i g_i g_i^T / (sy_i^2 + F'(x_i + d_i)^2 sx_i^2))^-1 with g_i = dF/dp
// at x_i + d_i, times RSS / (N - m) unless the sigma are absolute.
FitStatistics ComputeOrthogonalDistanceStatistics(const CurveFitProblem& problem,
                                                  std::span<const double> sigma_x,
                                                  std::span<const double> shifts,
                                                  std::span<const double> parameters,
                                                  std::span<const std::string> names = {});

}  // namespace korvelan
