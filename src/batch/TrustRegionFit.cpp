#include "batch/TrustRegionFit.h"

#include <ceres/ceres.h>
#include <ceres/tiny_solver.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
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
// an accepted point; should the derivative have no value there, the call
// fails and TinySolver keeps the linearisation of the previous point, whose
// sum of squares is the higher.
//
// The last point with a Jacobian is kept: the start (evaluated by the check
// before the fit) is not evaluated twice, nor is the point a new round starts
// from when the last one ended there. A trial point equal to it (a step lost
// in rounding) gets its residuals without an evaluation.
class TinyEvaluation {
 public:
  TinyEvaluation(const WeightedPoints& points, const CoefficientBlock& base,
                 const AdjustedSet& adjusted)
      : points_(points),
        base_(base),
        adjusted_(adjusted),
        scratch_(points.size() * (static_cast<size_t>(adjusted.m) + 2)) {}

  // The start, with its Jacobian: 0 or the evaluator's number.
  int16_t EvaluateStart(const double* parameters) {
    const size_t n = points_.size();
    CoefficientBlock c = Coefficients(parameters);
    double* r = scratch_.data();
    const int16_t error = EvaluateResiduals(points_, c, adjusted_, 0, n, r, r + 2 * n, n);
    if (error == 0) Keep(parameters);
    return error;
  }
  double SumOfSquares() const { return sum_of_squares_; }

  bool Evaluate(const double* parameters, double* residuals, double* jacobian) const {
    const size_t n = points_.size(), m = static_cast<size_t>(adjusted_.m);
    const double* kept_r = scratch_.data();
    double* trial_r = scratch_.data() + n;
    double* kept_j = trial_r + n;
    if (jacobian == nullptr) {
      if (kept_valid_ && std::equal(parameters, parameters + m, kept_.begin())) {
        std::copy(kept_r, kept_r + n, residuals);
        return true;
      }
      const CoefficientBlock c = Coefficients(parameters);
      if (EvaluateResiduals(points_, c, adjusted_, 0, n, residuals, nullptr, n) == 0) return true;
      std::fill(residuals, residuals + n, kNaN);
      return false;
    }
    if (!kept_valid_ || !std::equal(parameters, parameters + m, kept_.begin())) {
      const CoefficientBlock c = Coefficients(parameters);
      kept_valid_ = false;
      if (EvaluateResiduals(points_, c, adjusted_, 0, n, trial_r, kept_j, n) != 0) return false;
      std::copy(trial_r, trial_r + n, scratch_.data());
      Keep(parameters);
    }
    std::copy(kept_r, kept_r + n, residuals);
    std::copy(kept_j, kept_j + n * m, jacobian);
    return true;
  }

 private:
  CoefficientBlock Coefficients(const double* parameters) const {
    CoefficientBlock c = base_;
    for (int j = 0; j < adjusted_.m; ++j)
      c[static_cast<size_t>(adjusted_.index[static_cast<size_t>(j)])] = parameters[j];
    return c;
  }
  void Keep(const double* parameters) const {
    std::copy(parameters, parameters + adjusted_.m, kept_.begin());
    kept_valid_ = true;
    double ss = 0;
    for (size_t i = 0; i < points_.size(); ++i) ss += scratch_[i] * scratch_[i];
    sum_of_squares_ = ss;
  }

  const WeightedPoints& points_;
  CoefficientBlock base_;
  AdjustedSet adjusted_;
  // The kept residuals, a trial's residuals, the kept Jacobian.
  mutable std::vector<double> scratch_;
  mutable std::array<double, kMaxCoefficients> kept_{};
  mutable bool kept_valid_ = false;
  mutable double sum_of_squares_ = 0;
};

// TinySolver's functor with M coefficients.
template <int M>
class FixedResiduals {
 public:
  using Scalar = double;
  enum { NUM_RESIDUALS = Eigen::Dynamic, NUM_PARAMETERS = Eigen::Dynamic };
  int NumParameters() const { return M; }
  FixedResiduals(const TinyEvaluation& evaluation, int residuals)
      : evaluation_(evaluation), residuals_(residuals) {}
  int NumResiduals() const { return residuals_; }
  bool operator()(const double* parameters, double* residuals, double* jacobian) const {
    return evaluation_.Evaluate(parameters, residuals, jacobian);
  }

 private:
  const TinyEvaluation& evaluation_;
  int residuals_;
};

// TinySolver restarts its damping and its scaling in each round; a round
// that ends on a small change of cost is followed by one more from there,
// until a round no longer moves the coefficients.
template <int M>
TrustRegionSummary SolveTiny(const WeightedPoints& points, CoefficientBlock& coefficients,
                             const AdjustedSet& adjusted, const TrustRegionOptions& options,
                             int16_t& start_error) {
  using Solver = ceres::TinySolver<FixedResiduals<M>>;
  Solver solver;
  TinyEvaluation evaluation(points, coefficients, adjusted);
  const FixedResiduals<M> f(evaluation, static_cast<int>(points.size()));
  typename Solver::Parameters p(M);
  for (int j = 0; j < M; ++j)
    p[j] = coefficients[static_cast<size_t>(adjusted.index[static_cast<size_t>(j)])];
  TrustRegionSummary summary;
  start_error = evaluation.EvaluateStart(p.data());
  if (start_error != 0) return summary;
  solver.options.gradient_tolerance = 0;
  solver.options.parameter_tolerance = kStepTolerance;
  solver.options.cost_threshold = 0;
  int left = options.max_iterations;
  bool limit_hit = false;
  double sum_of_squares = evaluation.SumOfSquares();
  for (int round = 0; round < kTinyRounds && left > 0; ++round) {
    solver.options.max_num_iterations = left + 1;  // it counts the start as one
    // TinySolver compares twice the change of its cost, that of the sum of
    // squares, with this.
    solver.options.function_tolerance = kRelativeTolerance * sum_of_squares / 2;
    const typename Solver::Parameters before = p;
    const auto& s = solver.Solve(f, &p);
    const int used = std::max(s.iterations - 1, 0);
    summary.iterations += used;
    left -= used;
    limit_hit = s.status == Solver::HIT_MAX_ITERATIONS;
    if (limit_hit || p == before) break;
    sum_of_squares = 2 * s.final_cost;
  }
  for (int j = 0; j < M; ++j)
    coefficients[static_cast<size_t>(adjusted.index[static_cast<size_t>(j)])] = p[j];
  summary.status = limit_hit ? fitstatus::kDoubtful : fitstatus::kConverged;
  return summary;
}

template <int... M>
TrustRegionSummary SolveTinyOf(std::integer_sequence<int, M...>, const WeightedPoints& points,
                               CoefficientBlock& coefficients, const AdjustedSet& adjusted,
                               const TrustRegionOptions& options, int16_t& start_error) {
  TrustRegionSummary summary;
  ((adjusted.m == M + 1
        ? (summary = SolveTiny<M + 1>(points, coefficients, adjusted, options, start_error), 0)
        : 0),
   ...);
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
  const CoefficientBlock start = coefficients;
  const bool full = options.any_bound || points.size() > options.large_problem;
  // The start must have a value everywhere, with its derivatives: the fit
  // cannot begin otherwise. TinySolver's evaluation checks it itself.
  if (full || adjusted.m == 0) {
    std::vector<double> residuals(points.size());
    std::vector<double> jacobian(points.size() * static_cast<size_t>(adjusted.m));
    const int16_t error = EvaluateResiduals(points, coefficients, adjusted, 0, points.size(),
                                            residuals.data(), jacobian.data(), points.size());
    if (error != 0 || adjusted.m == 0) {
      summary.status = error != 0 ? error : fitstatus::kConverged;
      return summary;
    }
  }
  if (full) {
    summary = SolveFull(points, coefficients, adjusted, options, false);
    // Ceres gives up when the derivative has no value at a point it has
    // accepted; once more, trial points are then refused for that too.
    if (summary.status == fitstatus::kOverflow) {
      coefficients = start;
      summary = SolveFull(points, coefficients, adjusted, options, true);
    }
  } else {
    int16_t start_error = 0;
    summary = SolveTinyOf(std::make_integer_sequence<int, kMaxCoefficients>{}, points, coefficients,
                          adjusted, options, start_error);
    if (start_error != 0) {
      summary.status = start_error;
      return summary;
    }
  }
  if (summary.status <= fitstatus::kDoubtful && !AllFinite(coefficients, adjusted))
    summary.status = fitstatus::kOverflow;
  if (summary.status > fitstatus::kDoubtful) coefficients = start;
  return summary;
}

}  // namespace korvelan::batch
