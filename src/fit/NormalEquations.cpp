#include "fit/NormalEquations.h"

#include <cmath>

namespace korvelan {

namespace {

constexpr double kNegligibleResidual = 1e-18;
constexpr double kResidualBound = 1e18;
constexpr double kSumBound = 1e36;

// y - F(x), with the residual bounds of the engine. False when the engine
// must stop with `status`.
bool Residual(const FitProblem& problem, const CoefficientBlock& coefficients, size_t i, double& r,
              int16_t& status) {
  int16_t error = 0;
  r = problem.points.y[i] - problem.model.Evaluate(problem.points.x[i], &coefficients[1], error);
  if (EvaluationFailed(error)) {
    status = error;
    return false;
  }
  if (std::abs(r) < kNegligibleResidual) r = 0;
  if (std::abs(r) > kResidualBound) {
    status = fitstatus::kOverflow;
    return false;
  }
  return true;
}

}  // namespace

double BuildNormalEquations(const FitProblem& problem, CoefficientBlock& coefficients,
                            const AdjustedList& adjusted, int16_t m, NormalEquations& equations,
                            int16_t& status) {
  status = fitstatus::kConverged;
  equations = NormalEquations{};
  double s = 0;
  Vector6 d{};
  for (size_t i = 0; i < problem.points.size(); ++i) {
    double r = 0;
    if (!Residual(problem, coefficients, i, r, status)) return s;
    s += r * r;
    if (m == 0) continue;
    const double x = problem.points.x[i];
    for (int k = 0; k < m; ++k) {
      d[k] = CoefficientDerivative(problem.model, coefficients, adjusted[k + 1], x, status);
      if (EvaluationFailed(status)) return s;
    }
    for (int k = 0; k < m; ++k) {
      equations.g[k] += d[k] * r;
      if (std::abs(equations.g[k]) > equations.criterion1)
        equations.criterion1 = std::abs(equations.g[k]);
      for (int l = 0; l < m; ++l) equations.a[k][l] += d[l] * d[k];
    }
  }
  return s;
}

double SumOfSquares(const FitProblem& problem, const CoefficientBlock& coefficients,
                    int16_t& status) {
  status = fitstatus::kConverged;
  double s = 0;
  for (size_t i = 0; i < problem.points.size(); ++i) {
    double r = 0;
    if (!Residual(problem, coefficients, i, r, status)) return s;
    s += r * r;
    if (s > kSumBound) {
      status = fitstatus::kOverflow;
      return s;
    }
  }
  return s;
}

double PredictedReduction(const Vector6& g, const Vector6& d, const Matrix6& a, double lambda,
                          int16_t m, int16_t& status) {
  status = fitstatus::kConverged;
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
