#include "fit/LevenbergMarquardtEngine.h"

#include <cmath>

#include "fit/LinearSolvers.h"
#include "fit/NormalEquations.h"

namespace korvelan {

namespace {

constexpr double kInitialDamping = 4;
constexpr double kDampingFactor = 4;
constexpr double kDampingDivisor = 2;
constexpr double kPivotThreshold = 0.005;
constexpr double kPoorStep = 0.25;
constexpr double kVeryGoodStep = 0.75;
constexpr double kRatioWhenNothingPredicted = 8;
constexpr double kNegligibleRatio = 1e-5;
constexpr double kRatioForNegligible = 0.1;
constexpr double kCriterion1Bound = 1e10;
constexpr double kCriterion3Bound = 1e-10;

// Brings the damping on the diagonal of a from `on_a` to `lambda`.
void Redamp(Matrix6& a, int16_t m, double lambda, double on_a) {
  // Adding the difference avoids keeping an undamped copy: going from 4 to 16 adds 12, and a newly
  // built matrix is passed with on_a = 0.
  for (int k = 0; k < m; ++k) a[k][k] += lambda - on_a;
}

// Solves the damped system for the step, multiplying lambda by 4 for as long
// as a pivot is not above the threshold. Status 0 or 21.
void SolveDamped(NormalEquations& eq, int16_t m, double& lambda, double& lambda_on_a, Vector6& b,
                 int16_t& status) {
  double pivot_value = 0;
  int pivot_row = 0;
  // The solver may leave b partly transformed when it refuses a pivot, so b is loaded from g
  // before each attempt.
  b = eq.g;
  SolveCholesky(eq.a, b, m, kPivotThreshold, pivot_value, pivot_row, status);
  while (status == fitstatus::kPivotTooSmall) {
    // On entry a already carries lambda, so that is recorded before lambda grows. With 4 on the
    // diagonal, a refused pivot gives lambda_on_a = 4 and lambda = 16, and Redamp adds 12.
    lambda_on_a = lambda;
    lambda *= kDampingFactor;
    // A system no damping can make solvable (a diagonal that is not a number)
    // must not raise lambda for ever.
    if (!std::isfinite(lambda)) {
      status = fitstatus::kOverflow;
      return;
    }
    Redamp(eq.a, m, lambda, lambda_on_a);
    b = eq.g;
    SolveCholesky(eq.a, b, m, kPivotThreshold, pivot_value, pivot_row, status);
  }
}

void MoveAdjusted(CoefficientBlock& coefficients, const AdjustedSet& adjusted, const Vector6& d,
                  double sign) {
  for (int k = 0; k < adjusted.m; ++k) coefficients[adjusted[k]] += sign * d[k];
}

}  // namespace

FitSummary LevenbergMarquardtEngine(const FitProblem& problem, CoefficientBlock& coefficients,
                                    const EngineOptions& options, const LmPassObserver* observer) {
  FitSummary out = BeginEngineRun(problem, 0);
  if (!IsConverged(out.status)) return out;
  double& distance = out.distance;
  FitStatus& status = out.status;
  const AdjustedSet& adjusted = problem.adjusted;
  const int16_t m = adjusted.m;
  const int16_t limit = options.pass_limit;
  double lambda = kInitialDamping;
  double lambda_on_a = 0;
  bool rebuild = true;
  const double sy = SumOfSquaredOrdinates(problem.points);
  // A table of zero ordinates has no relative distance.
  if (sy == 0) {
    status = EngineStatus(fitstatus::kNoOrdinates);
    return out;
  }
  auto finish = [&] {
    SealEngineResult(coefficients, adjusted, out);
    return out;
  };
  // The damped solution and the predicted reduction report an engine
  // status of their own.
  int16_t own = fitstatus::kConverged;
  auto failed = [&] {
    if (own == fitstatus::kConverged) return false;
    status = EngineStatus(own);
    return true;
  };

  NormalEquations eq;
  FitColumns columns;
  double s = 0;
  double s_trial = 0;
  for (int pass = 1; pass <= limit; ++pass) {
    out.passes = pass;
    if (rebuild) {
      s = BuildNormalEquations(problem, coefficients, eq, columns, status);
      if (!IsConverged(status)) return finish();
    } else {
      s = s_trial;
    }
    Redamp(eq.a, m, lambda, lambda_on_a);
    Vector6 d{};
    if (m > 0) {
      SolveDamped(eq, m, lambda, lambda_on_a, d, own);
      if (failed()) return finish();
    }
    MoveAdjusted(coefficients, adjusted, d, +1);

    s_trial = SumOfSquares(problem, coefficients, columns, status);
    if (!IsConverged(status)) return finish();
    const double predicted = PredictedReduction(eq.g, d, eq.a, lambda, m, own);
    if (failed()) return finish();

    double gain_ratio = predicted == 0 ? kRatioWhenNothingPredicted : (s - s_trial) / predicted;
    if (std::abs(gain_ratio) < kNegligibleRatio) gain_ratio = kRatioForNegligible;
    const bool accepted = gain_ratio > 0;
    if (accepted) {
      rebuild = true;
      lambda_on_a = 0;
    } else {
      MoveAdjusted(coefficients, adjusted, d, -1);
      rebuild = false;
      lambda_on_a = lambda;  // a keeps J^T J + lambda for the next pass
    }
    if (gain_ratio < kPoorStep) lambda *= kDampingFactor;
    if (gain_ratio > kVeryGoodStep) lambda /= kDampingDivisor;

    out.criterion1 = eq.criterion1;
    out.criterion3 = std::abs(s_trial - s);
    if (observer && *observer)
      (*observer)(
          {static_cast<int16_t>(pass), s, s_trial, predicted, gain_ratio, lambda, accepted});
    if (out.criterion1 <= kCriterion1Bound && out.criterion3 <= kCriterion3Bound) {
      distance = std::sqrt(s_trial / sy);
      return finish();
    }
  }
  FitStatus ignored;
  s = SumOfSquares(problem, coefficients, columns, ignored);
  distance = std::sqrt(s / sy);
  status = EngineStatus(fitstatus::kDoubtful);
  return finish();
}

}  // namespace korvelan
