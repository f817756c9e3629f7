#include "fit/trust_region/OrthogonalDistanceFit.h"

#include <ceres/ceres.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "fit/CurveSlope.h"
#include "fit/trust_region/SolverOptions.h"

namespace korvelan {

namespace {

// One point: its two residuals (F(x + d) - y) / sy and d / sx, over the
// parameter blocks d (one value) and the coefficients (k values, the fixed
// ones held by a subset manifold).
class ShiftedPoint : public ceres::CostFunction {
 public:
  ShiftedPoint(const CurveModel& model, const std::vector<size_t>& adjusted, double x, double y,
               double sy, double sx, double h)
      : model_(model), adjusted_(adjusted), x_(x), y_(y), sy_(sy), sx_(sx), h_(h) {
    set_num_residuals(2);
    mutable_parameter_block_sizes()->push_back(1);
    mutable_parameter_block_sizes()->push_back(static_cast<int>(model.CoefficientCount()));
  }
  bool Evaluate(const double* const* parameters, double* residuals,
                double** jacobians) const override {
    const size_t k = model_.CoefficientCount();
    const std::span<const double> p(parameters[1], k);
    const double d = parameters[0][0];
    const double u = x_ + d;
    double f = 0;
    int16_t error = 0;
    const bool partials = jacobians != nullptr && jacobians[1] != nullptr;
    thread_local std::vector<double> row;
    row.assign(partials ? adjusted_.size() : 0, 0.0);
    const std::span<const size_t> columns =
        partials ? std::span<const size_t>(adjusted_) : std::span<const size_t>();
    if (model_.Evaluate(std::span<const double>(&u, 1), p, std::span<double>(&f, 1), columns, row,
                        error) < 1 ||
        error != 0)
      return false;
    residuals[0] = (f - y_) / sy_;
    residuals[1] = d / sx_;
    if (jacobians == nullptr) return true;
    if (jacobians[0] != nullptr) {
      double slope = 0;
      if (!CurveSlope(model_, p, u, h_, slope)) return false;
      jacobians[0][0] = slope / sy_;
      jacobians[0][1] = 1 / sx_;
    }
    if (partials) {
      // Row major: the first residual's row, then the shift's (all 0).
      std::fill(jacobians[1], jacobians[1] + 2 * k, 0.0);
      for (size_t c = 0; c < adjusted_.size(); ++c) jacobians[1][adjusted_[c]] = row[c] / sy_;
    }
    return true;
  }

 private:
  const CurveModel& model_;
  const std::vector<size_t>& adjusted_;
  double x_, y_, sy_, sx_, h_;
};

bool Finite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

OrthogonalDistanceSummary OrthogonalDistanceFit(const OrthogonalDistanceProblem& problem,
                                                std::vector<double>& parameters,
                                                const TrustRegionOptions& options) {
  OrthogonalDistanceSummary summary;
  const CurveFitProblem& curve = problem.curve;
  const CurveModel& model = curve.model;
  const size_t k = model.CoefficientCount();
  const std::vector<size_t> adjusted = AdjustedParameters(curve, parameters.size());
  const bool identity = curve.sets.size() == 1 && CoefficientMap(curve, 0).size() == k && [&] {
    const std::vector<size_t> map = CoefficientMap(curve, 0);
    for (size_t c = 0; c < k; ++c)
      if (map[c] != c) return false;
    return true;
  }();
  if (!identity || parameters.size() != k || (!curve.fixed.empty() && curve.fixed.size() != k) ||
      (!curve.bounds.empty() && curve.bounds.size() != k) || !Finite(parameters)) {
    summary.status = EngineStatus(fitstatus::kSingular);
    return summary;
  }
  const FitPoints& points = curve.sets[0].points;
  const size_t n = points.size();
  if ((!points.sigma.empty() && points.sigma.size() < n) ||
      (!problem.sigma_x.empty() && problem.sigma_x.size() < n)) {
    summary.status = EngineStatus(fitstatus::kSingular);
    return summary;
  }
  if (n == 0) {
    summary.status = EngineStatus(fitstatus::kNoOrdinates);
    return summary;
  }
  if (n < adjusted.size()) {
    summary.status = EngineStatus(fitstatus::kSingular);
    return summary;
  }
  for (size_t c = 0; c < k && !curve.bounds.empty(); ++c) {
    const Bound& b = curve.bounds[c];
    if ((b.lower && !(parameters[c] >= *b.lower)) || (b.upper && !(parameters[c] <= *b.upper))) {
      summary.status = EngineStatus(fitstatus::kSingular);
      return summary;
    }
  }

  // The start: F with its partials at every x, and a finite sum of squares.
  {
    std::vector<double> values(n), jacobian(n * adjusted.size());
    int16_t error = 0;
    if (model.Evaluate(points.x.first(n), parameters, values, adjusted, jacobian, error) < n ||
        error != 0) {
      summary.status = EvaluationStatus(error != 0 ? error : int16_t{1});
      return summary;
    }
    double ss = 0;
    for (size_t i = 0; i < n; ++i) {
      const double r = (values[i] - points.y[i]) / (points.sigma.empty() ? 1 : points.sigma[i]);
      ss += r * r;
    }
    if (!std::isfinite(ss)) {
      summary.status = EngineStatus(fitstatus::kOverflow);
      return summary;
    }
  }

  const std::vector<double> start = parameters;
  std::vector<double> beta = parameters;
  std::vector<double> shift(n, 0.0);
  const double h = SlopeStep(points.x.first(n));
  ceres::Problem solver_problem;
  auto* ordering = new ceres::ParameterBlockOrdering;
  for (size_t i = 0; i < n; ++i) {
    auto* cost = new ShiftedPoint(model, adjusted, points.x[i], points.y[i],
                                  points.sigma.empty() ? 1.0 : points.sigma[i],
                                  problem.sigma_x.empty() ? 1.0 : problem.sigma_x[i], h);
    solver_problem.AddResidualBlock(cost, nullptr, &shift[i], beta.data());
    ordering->AddElementToGroup(&shift[i], 0);
  }
  ordering->AddElementToGroup(beta.data(), 1);
  if (adjusted.empty()) {
    solver_problem.SetParameterBlockConstant(beta.data());
  } else if (adjusted.size() < k) {
    std::vector<int> held;
    for (size_t c = 0, j = 0; c < k; ++c) {
      if (j < adjusted.size() && adjusted[j] == c) {
        ++j;
        continue;
      }
      held.push_back(static_cast<int>(c));
    }
    solver_problem.SetManifold(beta.data(), new ceres::SubsetManifold(static_cast<int>(k), held));
  }
  for (size_t c : adjusted) {
    if (curve.bounds.empty()) break;
    const Bound& b = curve.bounds[c];
    if (b.lower) solver_problem.SetParameterLowerBound(beta.data(), static_cast<int>(c), *b.lower);
    if (b.upper) solver_problem.SetParameterUpperBound(beta.data(), static_cast<int>(c), *b.upper);
  }

  ceres::Solver::Options solver_options = SolverOptions(options);
  solver_options.linear_solver_type = ceres::DENSE_SCHUR;
  solver_options.linear_solver_ordering.reset(ordering);
  ceres::Solver::Summary s;
  ceres::Solve(solver_options, &solver_problem, &s);

  ReadSolverSummary(s, summary);
  if (IsUsable(summary.status) && (!Finite(beta) || !Finite(shift)))
    summary.status = EngineStatus(fitstatus::kOverflow);
  if (!IsUsable(summary.status)) {
    parameters = start;
    summary.shift.assign(n, 0.0);
    return summary;
  }
  parameters = beta;
  summary.shift = std::move(shift);
  return summary;
}

}  // namespace korvelan
