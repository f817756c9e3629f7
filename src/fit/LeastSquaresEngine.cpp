#include "fit/LeastSquaresEngine.h"

#include <cmath>

#include "fit/FitColumns.h"
#include "fit/LinearSolvers.h"

namespace korvelan {

namespace {

constexpr double kTolerance = 5e-5;
constexpr double kValueBound = 1e18;
constexpr double kSumBound = 1e36;

// One pass of the iteration: the distance at the current coefficients and,
// when m > 0, the correction added to them; F and its differences are
// evaluated in `columns`, whose buffers serve every pass. Returns false when the engine
// must stop with `status`.
bool RunPass(const FitProblem& problem, CoefficientBlock& coefficients, FitColumns& columns,
             double& distance, FitStatus& status) {
  const AdjustedSet& adjusted = problem.adjusted;
  const int16_t m = adjusted.m;
  Matrix6 a{};
  Vector6 b{};
  Vector6 d{};
  double s = 0;
  double sy = 0;
  const FitPoints& points = problem.points;
  auto stop = [&status](FitStatus code) {
    status = code;
    return false;
  };
  columns.EvaluateValues(problem, coefficients);
  if (m > 0) columns.EvaluateDifferences(problem, coefficients);
  for (size_t i = 0; i < points.size(); ++i) {
    int16_t error = 0;
    double f = 0;
    if (!columns.Value(i, f, error)) return stop(EvaluationStatus(error));
    const double r = points.y[i] - f;
    if (std::abs(r) > kValueBound) return stop(EngineStatus(fitstatus::kOverflow));
    s += r * r;
    if (std::abs(s) > kSumBound) return stop(EngineStatus(fitstatus::kOverflow));
    sy += points.y[i] * points.y[i];
    if (m == 0) continue;
    for (int k = 0; k < m; ++k) {
      if (!columns.Derivative(k, i, d[k], error)) return stop(EvaluationStatus(error));
      if (std::abs(d[k]) > kValueBound) return stop(EngineStatus(fitstatus::kOverflow));
    }
    for (int k = 0; k < m; ++k) {
      b[k] += d[k] * r;
      for (int l = 0; l < m; ++l) a[k][l] += d[k] * d[l];
    }
  }
  // A table of zero ordinates has no relative distance.
  if (sy == 0) return stop(EngineStatus(fitstatus::kNoOrdinates));
  distance = std::sqrt(s / sy);
  if (m == 0) return false;
  int16_t solved = fitstatus::kConverged;
  SolveLdl(a, b, m, solved);
  status = EngineStatus(solved);
  if (solved == fitstatus::kSingular) return false;
  for (int k = 0; k < m; ++k) coefficients[adjusted[k]] += b[k];
  return true;
}

}  // namespace

FitSummary LeastSquaresEngine(const FitProblem& problem, CoefficientBlock& coefficients,
                              const EngineOptions& options) {
  FitSummary summary = BeginEngineRun(problem, options.start_distance);
  if (!IsConverged(summary.status)) return summary;
  const int16_t limit = options.pass_limit;
  if (limit < 1) {
    summary.status = EngineStatus(fitstatus::kDoubtful);
    return summary;
  }
  double& distance = summary.distance;
  FitStatus& status = summary.status;
  FitColumns columns;
  for (int pass = 1; pass <= limit; ++pass) {
    summary.passes = pass;
    const double previous = distance;
    if (!RunPass(problem, coefficients, columns, distance, status)) break;
    if (std::abs(distance - previous) <= kTolerance) break;
    if (pass == limit) status = EngineStatus(fitstatus::kDoubtful);
  }
  SealEngineResult(coefficients, problem.adjusted, summary);
  return summary;
}

}  // namespace korvelan
