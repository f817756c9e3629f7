#pragma once
// Profile-likelihood intervals of the adjusted coefficients: each in turn is
// held at values on either side of the optimum while the others are fitted
// again (warm-started from the nearest profile point, moved along the
// covariance's line), and the bound is where (S(theta)/S_min - 1) ndf
// reaches the quantile of F(1, ndf) at the level: the threshold of R's
// profile-t (tau^2) and of lmfit's conf_interval. The profile-t
// tau = sqrt((S/S_min - 1) ndf), nearly linear in theta, is what the
// bracketing and the root finding (Illinois) follow. A side that does not
// reach the threshold within the coefficient's bounds or a factor of its
// standard error is open, never extrapolated.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fit/CurveFitProblem.h"
#include "fit/FitStatistics.h"
#include "fit/FitStatus.h"

namespace korvelan {

// One refit: the parameters in (the start, with the held one at its value),
// the result out; its status and its sum of squares (or weighted chi^2) at
// the result.
struct ProfileRefitResult {
  FitStatus status;
  double sum_of_squares = 0;
};
using ProfileRefit =
    std::function<ProfileRefitResult(const CurveFitProblem&, std::vector<double>& parameters)>;

struct ProfileOptions {
  std::vector<double> levels = {0.6827, 0.95};
  // A side is open when the threshold is not reached this many standard
  // errors away from the optimum.
  double open_factor = 1e6;
  // The refits one side of one coefficient may take.
  int max_refits = 100;
};

struct ProfileBound {
  bool open = true;  // not reached: no value
  double value = 0;
  std::string note;  // why it is open (French, CP437)
};

struct ProfileInterval {
  size_t parameter = 0;
  double level = 0;
  ProfileBound low, high;
  double symmetric = 0;  // t stderr, the half-width of the symmetric interval
};

// A point of a profile: parameter held at `value`, the sum of squares of the
// refit and every parameter it gave.
struct ProfilePoint {
  size_t parameter = 0;
  double value = 0;
  double sum_of_squares = 0;
  std::vector<double> parameters;
};

struct ProfileResult {
  bool available = false;                  // false: `message` says why there is none
  std::string message;                     // French, CP437
  std::vector<ProfileInterval> intervals;  // per adjusted parameter, per level
  std::vector<ProfilePoint> trace;         // every refit, parameter by parameter
  int refits = 0;
};

// The intervals of every adjusted parameter of the problem fitted at
// `optimum`, whose statistics are `statistics` (its RSS, ndf, standard
// errors and covariance). `names` for the messages (empty: p1, p2, ...).
ProfileResult ComputeProfileIntervals(const CurveFitProblem& problem,
                                      std::span<const double> optimum,
                                      const FitStatistics& statistics,
                                      const ProfileOptions& options, const ProfileRefit& refit);

// The weighted sum of squares of the problem at `parameters` (chi^2 when a
// set has sigma) into `sum`; 0, or the evaluator's number.
int16_t WeightedSumOfSquares(const CurveFitProblem& problem, std::span<const double> parameters,
                             double& sum);

}  // namespace korvelan
