#include "batch/TrustRegionFit.h"

#include <ceres/ceres.h>
#include <ceres/tiny_solver.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace korvelan::batch {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Full double precision: a step or a change of the sum of squares this
// small relative to the values is rounding, not progress.
constexpr double kRelativeTolerance = 1e-15;
// A step below 1e-12 of the coefficients, where the convergence is
// quadratic, leaves a change below rounding for the next one.
constexpr double kStepTolerance = 1e-12;
constexpr int kTinyRounds = 4;
constexpr size_t kBlockPoints = 4096;

bool AllFinite(const CoefficientBlock& c, const AdjustedSet& adjusted) {
  for (int j = 0; j < adjusted.m; ++j)
    if (!std::isfinite(c[static_cast<size_t>(adjusted.index[static_cast<size_t>(j)])]))
      return false;
  return true;
}

// F over all points for TinySolver. A trial point is asked without a
// Jacobian: the value alone, and a failed evaluation gives residuals that are
// not numbers, which TinySolver's step test refuses. The Jacobian is asked at
// the start (checked beforehand) and after an accepted step; should the
// derivative have no value there, the call fails and TinySolver keeps the
// linearisation of the previous point, whose sum of squares is the higher.
class TinyResiduals {
 public:
  using Scalar = double;
  enum { NUM_RESIDUALS = Eigen::Dynamic, NUM_PARAMETERS = Eigen::Dynamic };

  TinyResiduals(const WeightedPoints& points, const CoefficientBlock& base,
                const AdjustedSet& adjusted)
      : points_(points),
        base_(base),
        adjusted_(adjusted),
        scratch_(points.size() * static_cast<size_t>(adjusted.m) + points.size()) {}
  int NumResiduals() const { return static_cast<int>(points_.size()); }
  int NumParameters() const { return adjusted_.m; }

  bool operator()(const double* parameters, double* residuals, double* jacobian) const {
    const size_t n = points_.size(), m = static_cast<size_t>(adjusted_.m);
    CoefficientBlock c = base_;
    for (size_t j = 0; j < m; ++j) c[static_cast<size_t>(adjusted_.index[j])] = parameters[j];
    if (jacobian == nullptr) {
      if (EvaluateResiduals(points_, c, adjusted_, 0, n, residuals, nullptr, n) == 0) return true;
      std::fill(residuals, residuals + n, kNaN);
      return false;
    }
    double* r = scratch_.data();
    double* j = r + n;
    // A new round starts where the last one ended: its Jacobian is kept.
    const bool same = cached_ && std::equal(parameters, parameters + m, cached_parameters_.begin());
    if (!same) {
      cached_ = false;
      if (EvaluateResiduals(points_, c, adjusted_, 0, n, r, j, n) != 0) return false;
      cached_parameters_.assign(parameters, parameters + m);
      cached_ = true;
    }
    std::copy(r, r + n, residuals);
    std::copy(j, j + n * m, jacobian);
    return true;
  }

 private:
  const WeightedPoints& points_;
  CoefficientBlock base_;
  AdjustedSet adjusted_;
  mutable std::vector<double> scratch_;
  mutable std::vector<double> cached_parameters_;
  mutable bool cached_ = false;
};

double SumOfSquares(const TinyResiduals& f, const Eigen::VectorXd& p) {
  Eigen::VectorXd r(f.NumResiduals());
  f(p.data(), r.data(), nullptr);
  return r.squaredNorm();
}

// TinySolver's change-of-cost test is absolute: it runs in rounds, each with
// the test set relative to the sum of squares it starts from, until a round
// no longer moves the coefficients.
TrustRegionSummary SolveTiny(const WeightedPoints& points, CoefficientBlock& coefficients,
                             const AdjustedSet& adjusted, const TrustRegionOptions& options) {
  TinyResiduals f(points, coefficients, adjusted);
  Eigen::VectorXd p(adjusted.m);
  for (int j = 0; j < adjusted.m; ++j)
    p[j] = coefficients[static_cast<size_t>(adjusted.index[static_cast<size_t>(j)])];
  TrustRegionSummary summary;
  int left = options.max_iterations;
  bool limit_hit = false;
  for (int round = 0; round < kTinyRounds && left > 0; ++round) {
    ceres::TinySolver<TinyResiduals> solver;
    const double cost = SumOfSquares(f, p) / 2;
    solver.options.max_num_iterations = left + 1;  // it counts the start as one
    solver.options.gradient_tolerance = 0;
    solver.options.parameter_tolerance = kStepTolerance;
    solver.options.function_tolerance = kRelativeTolerance * cost;
    solver.options.cost_threshold = 0;
    const Eigen::VectorXd before = p;
    const auto& s = solver.Solve(f, &p);
    const int used = std::max(s.iterations - 1, 0);
    summary.iterations += used;
    left -= used;
    limit_hit = s.status == ceres::TinySolver<TinyResiduals>::HIT_MAX_ITERATIONS;
    if (limit_hit || p == before) break;
  }
  for (int j = 0; j < adjusted.m; ++j)
    coefficients[static_cast<size_t>(adjusted.index[static_cast<size_t>(j)])] = p[j];
  summary.status = limit_hit ? fitstatus::kDoubtful : fitstatus::kConverged;
  return summary;
}

// One block of points for ceres::Solver; the parameter blocks are the
// coefficients A.. up to the last adjusted one (one value each), the fixed
// ones held constant, so only the adjusted ones have a Jacobian column. A
// trial point is evaluated by value alone, unless `trial_derivatives` asks
// that a derivative without value refuses it too.
class BlockResiduals : public ceres::CostFunction {
 public:
  BlockResiduals(const WeightedPoints& points, const CoefficientBlock& base,
                 const AdjustedSet& adjusted, int count, size_t begin, size_t end,
                 bool trial_derivatives)
      : points_(points),
        base_(base),
        adjusted_(adjusted),
        count_(count),
        begin_(begin),
        end_(end),
        trial_derivatives_(trial_derivatives) {
    set_num_residuals(static_cast<int>(end - begin));
    for (int k = 1; k <= count; ++k) mutable_parameter_block_sizes()->push_back(1);
  }
  bool Evaluate(const double* const* parameters, double* residuals,
                double** jacobians) const override {
    CoefficientBlock c = base_;
    for (int k = 1; k <= count_; ++k) c[static_cast<size_t>(k)] = parameters[k - 1][0];
    const size_t n = end_ - begin_;
    if (jacobians == nullptr && !trial_derivatives_)
      return EvaluateResiduals(points_, c, adjusted_, begin_, end_, residuals, nullptr, n) == 0;
    std::vector<double> jacobian(n * static_cast<size_t>(adjusted_.m));
    if (EvaluateResiduals(points_, c, adjusted_, begin_, end_, residuals, jacobian.data(), n) != 0)
      return false;
    if (jacobians == nullptr) return true;
    for (int j = 0; j < adjusted_.m; ++j) {
      double* column = jacobians[adjusted_.index[static_cast<size_t>(j)] - 1];
      if (column != nullptr)
        std::copy_n(jacobian.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(j) * n), n,
                    column);
    }
    return true;
  }

 private:
  const WeightedPoints& points_;
  CoefficientBlock base_;
  AdjustedSet adjusted_;
  int count_;
  size_t begin_, end_;
  bool trial_derivatives_;
};

TrustRegionSummary SolveFull(const WeightedPoints& points, CoefficientBlock& coefficients,
                             const AdjustedSet& adjusted, const TrustRegionOptions& options,
                             bool trial_derivatives) {
  int count = 0;
  for (int j = 0; j < adjusted.m; ++j)
    count = std::max(count, adjusted.index[static_cast<size_t>(j)]);

  std::array<double, kMaxCoefficients + 1> values = coefficients;
  ceres::Problem::Options problem_options;
  problem_options.cost_function_ownership = ceres::TAKE_OWNERSHIP;
  ceres::Problem problem(problem_options);
  std::vector<double*> blocks;
  for (int k = 1; k <= count; ++k) blocks.push_back(&values[static_cast<size_t>(k)]);
  for (size_t begin = 0; begin < points.size(); begin += kBlockPoints)
    problem.AddResidualBlock(
        new BlockResiduals(points, coefficients, adjusted, count, begin,
                           std::min(points.size(), begin + kBlockPoints), trial_derivatives),
        nullptr, blocks);
  std::array<bool, kMaxCoefficients + 1> moving{};
  for (int j = 0; j < adjusted.m; ++j) moving[static_cast<size_t>(adjusted.index[j])] = true;
  for (int k = 1; k <= count; ++k) {
    double* block = blocks[static_cast<size_t>(k) - 1];
    if (!moving[static_cast<size_t>(k)]) {
      problem.SetParameterBlockConstant(block);
      continue;
    }
    const Bound& b = options.bounds[static_cast<size_t>(k)];
    if (b.lower) problem.SetParameterLowerBound(block, 0, *b.lower);
    if (b.upper) problem.SetParameterUpperBound(block, 0, *b.upper);
  }

  ceres::Solver::Options solver_options;
  // Dense QR of J for a small problem; for many points the normal equations
  // of at most six columns, which Ceres forms from the blocks on every core
  // (its dense QR of a tall J runs on one).
  solver_options.linear_solver_type =
      points.size() > options.large_problem ? ceres::DENSE_NORMAL_CHOLESKY : ceres::DENSE_QR;
  solver_options.max_num_iterations = options.max_iterations;
  solver_options.function_tolerance = kRelativeTolerance;
  solver_options.gradient_tolerance = 0;
  solver_options.parameter_tolerance = kRelativeTolerance;
  solver_options.logging_type = ceres::SILENT;
  solver_options.num_threads =
      options.threads > 0 ? options.threads
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  ceres::Solver::Summary s;
  ceres::Solve(solver_options, &problem, &s);

  TrustRegionSummary summary;
  summary.full_solver = true;
  summary.iterations = std::max(static_cast<int>(s.iterations.size()) - 1, 0);
  if (s.termination_type == ceres::CONVERGENCE) {
    summary.status = fitstatus::kConverged;
  } else if (s.termination_type == ceres::NO_CONVERGENCE) {
    summary.status = fitstatus::kDoubtful;
  } else {
    summary.status = fitstatus::kOverflow;
    return summary;
  }
  for (int j = 0; j < adjusted.m; ++j) {
    const size_t k = static_cast<size_t>(adjusted.index[static_cast<size_t>(j)]);
    coefficients[k] = values[k];
  }
  return summary;
}

}  // namespace

TrustRegionSummary TrustRegionFit(const WeightedPoints& points, CoefficientBlock& coefficients,
                                  const AdjustedSet& adjusted, const TrustRegionOptions& options) {
  TrustRegionSummary summary;
  // The start must have a value everywhere: the fit cannot begin otherwise.
  {
    std::vector<double> residuals(points.size());
    std::vector<double> jacobian(points.size() * static_cast<size_t>(adjusted.m));
    const int16_t error = EvaluateResiduals(points, coefficients, adjusted, 0, points.size(),
                                            residuals.data(), jacobian.data(), points.size());
    if (error != 0) {
      summary.status = error;
      return summary;
    }
  }
  if (adjusted.m == 0) {
    summary.status = fitstatus::kConverged;
    return summary;
  }
  const CoefficientBlock start = coefficients;
  if (options.any_bound || points.size() > options.large_problem) {
    summary = SolveFull(points, coefficients, adjusted, options, false);
    // Ceres gives up when the derivative has no value at a point it has
    // accepted; once more, trial points are then refused for that too.
    if (summary.status == fitstatus::kOverflow) {
      coefficients = start;
      summary = SolveFull(points, coefficients, adjusted, options, true);
    }
  } else {
    summary = SolveTiny(points, coefficients, adjusted, options);
  }
  if (summary.status <= fitstatus::kDoubtful && !AllFinite(coefficients, adjusted))
    summary.status = fitstatus::kOverflow;
  if (summary.status > fitstatus::kDoubtful) coefficients = start;
  return summary;
}

}  // namespace korvelan::batch
