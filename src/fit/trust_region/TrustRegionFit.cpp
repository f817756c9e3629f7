#include "fit/trust_region/TrustRegionFit.h"

#include "fit/FitDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fit/CurveResiduals.h"
#include "fit/ThreadReused.h"
#include "fit/trust_region/AllSets.h"
#include "fit/trust_region/FullSolve.h"
#include "fit/trust_region/NormalEquationsFit.h"

namespace korvelan {

namespace {

bool AdjustedFinite(const CurveResiduals& residuals, const std::vector<double>& parameters) {
  return std::all_of(residuals.adjusted().begin(), residuals.adjusted().end(),
                     [&](size_t j) { return std::isfinite(parameters[j]); });
}

// A problem whose flags, bounds or start do not fit its parameter vector.
bool Malformed(const CurveFitProblem& problem, const std::vector<double>& parameters) {
  const size_t count = parameters.size();
  if ((!problem.fixed.empty() && problem.fixed.size() != count) ||
      (!problem.bounds.empty() && problem.bounds.size() != count))
    return true;
  for (size_t k = 0; k < count && !problem.bounds.empty(); ++k) {
    const Bound& b = problem.bounds[k];
    if ((b.lower && !(parameters[k] >= *b.lower)) || (b.upper && !(parameters[k] <= *b.upper)))
      return true;
  }
  return !std::all_of(parameters.begin(), parameters.end(),
                      [](double v) { return std::isfinite(v); });
}

}  // namespace

TrustRegionSummary TrustRegionFit(const CurveFitProblem& problem, std::vector<double>& parameters,
                                  const TrustRegionOptions& options) {
  TrustRegionSummary summary;
  const CurveResiduals residuals(problem, parameters.size());
  const size_t n = residuals.points(), m = residuals.adjusted().size();
  if (!residuals.valid() || Malformed(problem, parameters)) {
    summary.status = EngineStatus(fitstatus::kSingular);
    return summary;
  }
  if (n == 0) {
    summary.status = EngineStatus(fitstatus::kNoOrdinates);
    return summary;
  }
  if (n < m) {
    summary.status = EngineStatus(fitstatus::kSingular);
    return summary;
  }
  bool any_bound = false;
  for (size_t j : residuals.adjusted())
    if (j < problem.bounds.size() && (problem.bounds[j].lower || problem.bounds[j].upper))
      any_bound = true;
  // Kept on the thread: a small fit repeated there allocates nothing.
  ThreadReused<std::vector<double>> start;
  start->assign(parameters.begin(), parameters.end());
  const bool full = any_bound || n > options.large_problem || options.loss.robust();
  // The start must have a value everywhere, with its derivatives, and a
  // finite sum of squares: the fit cannot begin otherwise. The normal
  // equations' first pass checks it itself.
  if (full || m == 0) {
    std::vector<double> r(n), jacobian(n * m);
    const int16_t error = EvaluateAllSets(residuals, parameters, r.data(), jacobian.data());
    if (error != 0) {
      summary.status = EvaluationStatus(error);
      return summary;
    }
    const double ss = SumOfSquares(r.data(), n);
    summary.status = EngineStatus(std::isfinite(ss) ? fitstatus::kConverged : fitstatus::kOverflow);
    if (m == 0 || !std::isfinite(ss)) return summary;
  }
  if (full) {
    summary = SolveFull(problem, residuals, parameters, options, false);
    // Ceres gives up when the derivative has no value at a point it has
    // accepted; once more, trial points are then refused for that too.
    if (summary.status == EngineStatus(fitstatus::kOverflow)) {
      parameters.assign(start->begin(), start->end());
      summary = SolveFull(problem, residuals, parameters, options, true);
    }
    // The polish compares sums of squares: not the cost of a robust loss.
    if (any_bound && !options.loss.robust() && IsUsable(summary.status))
      PolishAtBounds(problem, residuals, parameters, options, summary);
  } else {
    int16_t start_error = 0;
    summary = NormalEquationsFit(residuals, parameters, options, start_error);
    if (start_error != 0) {
      summary.status = EvaluationStatus(start_error);
      return summary;
    }
  }
  if (IsUsable(summary.status) && !AdjustedFinite(residuals, parameters))
    summary.status = EngineStatus(fitstatus::kOverflow);
  if (!IsUsable(summary.status)) parameters.assign(start->begin(), start->end());
  return summary;
}

}  // namespace korvelan
