#pragma once
// Whether a fit's result can be trusted, judged at the coefficients it
// returned: the numerical rank and condition of the column-scaled Jacobian of
// the coefficients that move, the gradient of the sum of squares, which
// coefficients the data leave undetermined and which a bound stopped, the
// warnings a user should read, and the verdict. An engine's "converged" says
// only that its convergence test ended the iterations; the verdict also asks
// that the result be a determined minimum.
//
// The texts are French in UTF-8 (the batch mode's output).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fit/CovarianceFactorisation.h"
#include "fit/CurveFitProblem.h"
#include "fit/FitStatistics.h"

namespace korvelan {

enum class FitVerdict : uint8_t {
  kConverged,   // a convergence test ended it and every coefficient is determined
  kDegenerate,  // the iterations ended, but some coefficients are not determined
  kDoubtful,    // the iteration or pass limit ended it, or it ended short of a minimum
  kFailed,      // no result
};

// "converged", "degenerate", "doubtful", "failed".
const char* VerdictName(FitVerdict verdict);

// A singular value of the column-scaled Jacobian below this share of the
// largest counts as zero: the rank test the standard errors use, so that
// a fit of full rank always has them.
inline constexpr double kRankTolerance = kNearlySingular;
// Above this cosine between the residual vector and the column of a free
// coefficient, the result is not a stationary point of the sum of squares
// (MINPACK's gradient test): the engine stopped where the data do not fix
// that coefficient.
inline constexpr double kStationaryCosine = 1e-3;
// Relative to the largest scaled ordinate, residuals below this are an
// exact fit, where the cosine is rounding alone.
inline constexpr double kExactFit = 1e-12;

struct FitDiagnostics {
  FitVerdict verdict = FitVerdict::kFailed;
  std::string termination;  // why the iterations ended, in words
  int evaluations = 0;      // of F over every point, as the caller counted them
  // max |dS/dp| over the free coefficients, S = 1/2 sum of squared weighted
  // residuals (a coefficient at a bound is not free).
  double max_gradient = 0;
  int rank = 0;  // of the Jacobian of the free coefficients
  int free = 0;  // how many free coefficients (the rank's full value)
  // Largest / smallest singular value; infinite when rank deficient, 0 when
  // nothing is free.
  double condition = 0;
  std::vector<std::string> undetermined;
  // The gradient is not zero along a coefficient the data do determine: the
  // iterations stopped before the minimum (doubtful). Along one they do not
  // determine (a standard error beyond its value), it is undetermined.
  bool short_of_minimum = false;
  std::vector<std::string> at_bound;  // their standard errors are not to be shown
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
};

// What the judgment is made from. `start` is the parameter vector the fit
// began with, `parameters` the one it returned; `names` name the parameters
// (empty: p1, p2, ...).
struct FitDiagnosticsInput {
  const CurveFitProblem& problem;
  std::span<const double> start;
  std::span<const double> parameters;
  const FitSummary& summary;
  const FitStatistics& statistics;
  std::span<const std::string> names{};
  int evaluations = 0;
};

FitDiagnostics DiagnoseFit(const FitDiagnosticsInput& input);

// True when `value` sits on one of the finite ends of `bound` (to a relative
// 1e-12, as a clamped step leaves it).
bool AtBound(const Bound& bound, double value);

}  // namespace korvelan
