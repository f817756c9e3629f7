#include "fit/NormalEquations.h"

#include <cmath>

namespace korvelan {

namespace {

constexpr double kNegligibleResidual = 1e-18;
constexpr double kResidualBound = 1e18;
constexpr double kSumBound = 1e36;

// y - F(x), with the residual bounds of the engine. False when the engine
// must stop with `status`.
bool Residual(const FitProblem& problem, const FitColumns& columns, size_t i, double& r,
              FitStatus& status) {
  int16_t error = 0;
  double f = 0;
  if (!columns.Value(i, f, error)) {
    status = EvaluationStatus(error);
    return false;
  }
  r = problem.points.y[i] - f;
  if (std::abs(r) < kNegligibleResidual) r = 0;
  if (std::abs(r) > kResidualBound) {
    status = EngineStatus(fitstatus::kOverflow);
    return false;
  }
  return true;
}

}  // namespace

double BuildNormalEquations(const FitProblem& problem, CoefficientBlock& coefficients,
                            NormalEquations& equations, FitStatus& status) {
  FitColumns columns;
  return BuildNormalEquations(problem, coefficients, equations, columns, status);
}

double BuildNormalEquations(const FitProblem& problem, const CoefficientBlock& coefficients,
                            NormalEquations& equations, FitColumns& columns, FitStatus& status) {
  status = EngineStatus(fitstatus::kConverged);
  equations = NormalEquations{};
  const int16_t m = problem.adjusted.m;
  columns.EvaluateValues(problem, coefficients);
  if (m > 0) columns.EvaluateDifferences(problem, coefficients);
  double s = 0;
  Vector6 d{};
  const size_t n = problem.points.size();
  // The matrix is accumulated on and above its diagonal, then mirrored:
  // d[l] * d[k] is d[k] * d[l] to the bit, summed in the same order.
  const auto mirrored = [&] {
    for (int k = 0; k < m; ++k)
      for (int l = 0; l < k; ++l) equations.a[k][l] = equations.a[l][k];
    return s;
  };
  for (size_t i = 0; i < n; ++i) {
    double r = 0;
    if (!Residual(problem, columns, i, r, status)) return mirrored();
    s += r * r;
    if (m == 0) continue;
    for (int k = 0; k < m; ++k) {
      int16_t error = 0;
      if (!columns.Derivative(k, i, d[k], error)) {
        status = EvaluationStatus(error);
        return mirrored();
      }
    }
    for (int k = 0; k < m; ++k) {
      equations.g[k] += d[k] * r;
      if (std::abs(equations.g[k]) > equations.criterion1)
        equations.criterion1 = std::abs(equations.g[k]);
      for (int l = k; l < m; ++l) equations.a[k][l] += d[l] * d[k];
    }
  }
  // A warning of the last evaluation (1 or 2) stays in the status, as it
  // always has: the engine takes its number as its own.
  if (m > 0 && n > 0) status = EngineStatus(columns.LastDifferenceError());
  return mirrored();
}

double SumOfSquares(const FitProblem& problem, const CoefficientBlock& coefficients,
                    FitStatus& status) {
  FitColumns columns;
  return SumOfSquares(problem, coefficients, columns, status);
}

double SumOfSquares(const FitProblem& problem, const CoefficientBlock& coefficients,
                    FitColumns& columns, FitStatus& status) {
  status = EngineStatus(fitstatus::kConverged);
  columns.EvaluateValues(problem, coefficients);
  double s = 0;
  for (size_t i = 0; i < problem.points.size(); ++i) {
    double r = 0;
    if (!Residual(problem, columns, i, r, status)) return s;
    s += r * r;
    if (s > kSumBound) {
      status = EngineStatus(fitstatus::kOverflow);
      return s;
    }
  }
  return s;
}

double PredictedReduction(const Vector6& g, const Vector6& d, const Matrix6& a, double lambda,
                          int16_t m, int16_t& status) {
  status = fitstatus::kConverged;
  // A refusal makes the function return 0, which is also a possible prediction, so the caller has
  // to test status before it uses the result.
  auto refused = [&status](double x, double y) {
    if (!ProductGuard(x, y)) return false;
    status = fitstatus::kPredictionRefused;
    return true;
  };
  double t = 0;
  for (int k = 0; k < m; ++k) {
    if (refused(g[k], d[k])) return 0;
    t += g[k] * d[k];
  }
  Vector6 u{};
  for (int k = 0; k < m; ++k) {
    for (int l = 0; l < m; ++l) {
      // lambda must be the damping now on the diagonal of a, so the engine calls this before it
      // updates lambda. With g = 3, d = 0.6, a = 5 and lambda = 4: undamped is 1, t = 1.8, q =
      // 0.36, and the result is 1.62.
      const double undamped = k == l ? a[k][l] - lambda : a[k][l];
      if (refused(undamped, d[l])) return 0;
      u[k] += undamped * d[l];
    }
  }
  double q = 0;
  for (int k = 0; k < m; ++k) {
    if (refused(d[k], u[k])) return 0;
    q += d[k] * u[k];
  }
  return t - q / 2;
}

}  // namespace korvelan
