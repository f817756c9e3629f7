#include "fit/trust_region/TrustRegionFit.h"

#include <ceres/ceres.h>
#include <ceres/tiny_solver.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace korvelan {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Full double precision: a step or a change of the sum of squares this
// small relative to the values is rounding, not progress.
constexpr double kRelativeTolerance = 1e-15;
// A step below 1e-12 of the coefficients, where the convergence is
// quadratic, leaves a change below rounding for the next one.
constexpr double kStepTolerance = 1e-12;
// The sum of squares is known to a few units in the last place of each F
// and y: a change below that is rounding.
constexpr double kRoundingUnits = 4;
// At most this many Gauss-Newton steps finish a fit.
constexpr int kFinishingSteps = 8;
constexpr size_t kBlockPoints = 4096;
// TinySolver's first trust region, and the smaller ones a fit that ended on
// a plateau is tried again with, each a hundredth of the one before.
constexpr double kFirstRadius = 1e4;
constexpr double kSmallestRadius = 1e-6;
constexpr double kRadiusShrink = 100;

bool AllFinite(const CoefficientBlock& c, const AdjustedSet& adjusted) {
  for (int j = 0; j < adjusted.m; ++j)
    if (!std::isfinite(c[adjusted[j]])) return false;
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
// before the fit) is not evaluated twice, and the Gauss-Newton steps that
// finish the fit start from it. A trial point equal to it (a step lost in
// rounding) gets its residuals without an evaluation. At each kept point,
// TinySolver's change-of-cost test (absolute) is set to the rounding of the
// sum of squares there.
class TinyEvaluation {
 public:
  TinyEvaluation(const FitProblem& problem, const JacobianSource& partials,
                 const CoefficientBlock& base, double* cost_test)
      : problem_(problem),
        partials_(partials),
        points_(problem.points),
        base_(base),
        adjusted_(problem.adjusted),
        cost_test_(cost_test),
        scratch_(problem.points.size() * (static_cast<size_t>(problem.adjusted.m) + 2)) {}

  // F and its Jacobian at `parameters`, kept: 0 or the evaluator's number.
  int16_t Linearise(const double* parameters) const {
    const size_t n = points_.size();
    const CoefficientBlock c = Coefficients(parameters);
    kept_valid_ = false;
    double* r = scratch_.data();
    const int16_t error = EvaluateResiduals(problem_, partials_, c, 0, n, r, r + 2 * n, n);
    if (error == 0) Keep(parameters);
    return error;
  }
  const double* KeptResiduals() const { return scratch_.data(); }
  const double* KeptJacobian() const { return scratch_.data() + 2 * points_.size(); }
  const double* KeptParameters() const { return kept_.data(); }
  double SumOfSquares() const { return sum_of_squares_; }
  double Rounding() const { return rounding_; }
  // The size of |dr|^2 below which residuals move by rounding alone.
  double ResidualRounding() const { return residual_rounding_; }

  bool Evaluate(const double* parameters, double* residuals, double* jacobian) const {
    const size_t n = points_.size(), m = static_cast<size_t>(adjusted_.m);
    const bool at_kept = kept_valid_ && std::equal(parameters, parameters + m, kept_.begin());
    if (jacobian == nullptr) {
      if (at_kept) {
        std::copy_n(KeptResiduals(), n, residuals);
        return true;
      }
      const CoefficientBlock c = Coefficients(parameters);
      if (EvaluateResiduals(problem_, partials_, c, 0, n, residuals, nullptr, n) == 0) return true;
      std::fill(residuals, residuals + n, kNaN);
      return false;
    }
    if (!at_kept && Linearise(parameters) != 0) return false;
    std::copy_n(KeptResiduals(), n, residuals);
    std::copy_n(KeptJacobian(), n * m, jacobian);
    return true;
  }

 private:
  CoefficientBlock Coefficients(const double* parameters) const {
    CoefficientBlock c = base_;
    for (int j = 0; j < adjusted_.m; ++j) c[adjusted_[j]] = parameters[j];
    return c;
  }
  void Keep(const double* parameters) const {
    std::copy(parameters, parameters + adjusted_.m, kept_.begin());
    kept_valid_ = true;
    const bool weighted = !points_.sigma.empty();
    double ss = 0, rounding = 0, residual_rounding = 0;
    for (size_t i = 0; i < points_.size(); ++i) {
      const double r = scratch_[i], y = points_.y[i] / (weighted ? points_.sigma[i] : 1.0);
      ss += r * r;
      // r = F - y with |F| <= |y| + |r|: r^2 moves by 2|r| times its rounding.
      rounding += std::abs(r) * (2 * std::abs(y) + std::abs(r));
      const double unit =
          kRoundingUnits * std::numeric_limits<double>::epsilon() * (2 * std::abs(y) + std::abs(r));
      residual_rounding += unit * unit;
    }
    sum_of_squares_ = ss;
    residual_rounding_ = residual_rounding;
    rounding_ = 2 * kRoundingUnits * std::numeric_limits<double>::epsilon() * rounding;
    *cost_test_ = std::max(rounding_, std::numeric_limits<double>::min());
  }

  const FitProblem& problem_;
  const JacobianSource& partials_;
  const FitPoints& points_;
  CoefficientBlock base_;
  AdjustedSet adjusted_;
  double* cost_test_;
  // The kept residuals, a spare column, the kept Jacobian (column major).
  mutable std::vector<double> scratch_;
  mutable std::array<double, kMaxCoefficients> kept_{};
  mutable bool kept_valid_ = false;
  mutable double sum_of_squares_ = 0, rounding_ = 0, residual_rounding_ = 0;
};

// TinySolver's functor with M coefficients: its normal equations, their
// factorisation and its steps are fixed-size.
template <int M>
class FixedResiduals {
 public:
  using Scalar = double;
  enum { NUM_RESIDUALS = Eigen::Dynamic, NUM_PARAMETERS = M };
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

// Where the sum of squares no longer tells a better point from a worse one,
// TinySolver's step test is blind, yet the coefficients are not final where
// Gauss-Newton converges slowly (a large sum of squares). Undamped
// Gauss-Newton steps, by the QR factorisation of J (the normal equations
// lose twice the digits), finish the fit from the kept point while they
// shrink and the sum of squares does not grow beyond rounding; each costs
// one evaluation with the Jacobian. Returns the steps tried.
template <int M>
int FinishWithGaussNewton(const TinyEvaluation& evaluation, size_t n, int left,
                          Eigen::Matrix<double, M, 1>& p) {
  using Jacobian = Eigen::Matrix<double, Eigen::Dynamic, M>;
  using Vector = Eigen::Matrix<double, M, 1>;
  Eigen::HouseholderQR<Jacobian> qr(static_cast<Eigen::Index>(n), M);
  Eigen::VectorXd c(static_cast<Eigen::Index>(n));
  double last = std::numeric_limits<double>::infinity();
  int steps = 0;
  for (; steps < std::min(kFinishingSteps, left); ++steps) {
    const auto rows = static_cast<Eigen::Index>(n);
    qr.compute(Eigen::Map<const Jacobian>(evaluation.KeptJacobian(), rows, M));
    c = -Eigen::Map<const Eigen::VectorXd>(evaluation.KeptResiduals(), rows);
    c.applyOnTheLeft(qr.householderQ().adjoint());
    // The size of the step in the units of the points: |J dx|.
    const double size = c.template head<M>().squaredNorm();
    if (!(size < last) || size <= evaluation.ResidualRounding()) break;
    const Vector dx =
        qr.matrixQR().template topLeftCorner<M, M>().template triangularView<Eigen::Upper>().solve(
            c.template head<M>());
    const Vector next = p + dx;
    if (next == p) break;
    const double ss = evaluation.SumOfSquares() + evaluation.Rounding();
    if (evaluation.Linearise(next.data()) != 0 || !(evaluation.SumOfSquares() <= ss)) {
      ++steps;
      break;
    }
    p = next;
    last = size;
  }
  return steps;
}

template <int M>
TrustRegionSummary SolveTiny(const FitProblem& problem, const JacobianSource& partials,
                             CoefficientBlock& coefficients, const TrustRegionOptions& options,
                             double radius, int16_t& start_error) {
  using Solver = ceres::TinySolver<FixedResiduals<M>>;
  Solver solver;
  solver.options.initial_trust_region_radius = radius;
  const TinyEvaluation evaluation(problem, partials, coefficients,
                                  &solver.options.function_tolerance);
  const FitPoints& points = problem.points;
  const AdjustedSet& adjusted = problem.adjusted;
  const FixedResiduals<M> f(evaluation, static_cast<int>(points.size()));
  typename Solver::Parameters p;
  for (int j = 0; j < M; ++j) p[j] = coefficients[adjusted[j]];
  TrustRegionSummary summary;
  start_error = evaluation.Linearise(p.data());
  if (start_error != 0) return summary;
  solver.options.gradient_tolerance = 0;
  solver.options.parameter_tolerance = kStepTolerance;
  solver.options.cost_threshold = 0;
  solver.options.max_num_iterations = options.max_iterations + 1;  // it counts the start
  const auto& s = solver.Solve(f, &p);
  summary.passes = std::max(s.iterations - 1, 0);
  const bool limit_hit = s.status == Solver::HIT_MAX_ITERATIONS;
  if (!limit_hit) {
    // TinySolver may end on an accepted point it has not linearised.
    const bool at_kept = std::equal(p.data(), p.data() + M, evaluation.KeptParameters());
    if (at_kept || evaluation.Linearise(p.data()) == 0)
      summary.passes += FinishWithGaussNewton<M>(evaluation, points.size(),
                                                 options.max_iterations - summary.passes, p);
  }
  for (int j = 0; j < M; ++j) coefficients[adjusted[j]] = p[j];
  summary.status = EngineStatus(limit_hit ? fitstatus::kDoubtful : fitstatus::kConverged);
  return summary;
}

template <int... M>
TrustRegionSummary SolveTinyOf(std::integer_sequence<int, M...>, const FitProblem& problem,
                               const JacobianSource& partials, CoefficientBlock& coefficients,
                               const TrustRegionOptions& options, double radius,
                               int16_t& start_error) {
  TrustRegionSummary summary;
  ((problem.adjusted.m == M + 1 ? (summary = SolveTiny<M + 1>(problem, partials, coefficients,
                                                              options, radius, start_error),
                                   0)
                                : 0),
   ...);
  return summary;
}

// True when some adjusted coefficient has no effect on F at any point: its
// column of J is zero. A fit that ends there has stopped on a plateau (a
// first step that sent B of A*(1-EXP(-B*X)) so far that EXP gives 0 at every
// point), not at a minimum: the sum of squares does not depend on that
// coefficient at all.
bool OnPlateau(const FitProblem& problem, const JacobianSource& partials,
               const CoefficientBlock& coefficients) {
  const AdjustedSet& adjusted = problem.adjusted;
  const size_t n = problem.points.size();
  std::vector<double> residuals(n);
  std::vector<double> jacobian(n * static_cast<size_t>(adjusted.m));
  if (EvaluateResiduals(problem, partials, coefficients, 0, n, residuals.data(), jacobian.data(),
                        n) != 0)
    return false;
  for (size_t j = 0; j < static_cast<size_t>(adjusted.m); ++j) {
    const auto column = jacobian.begin() + static_cast<std::ptrdiff_t>(j * n);
    if (std::all_of(column, column + static_cast<std::ptrdiff_t>(n),
                    [](double d) { return d == 0; }))
      return true;
  }
  return false;
}

// TinySolver from the start; a fit that converges on a plateau is tried
// again from the start with a smaller first trust region (smaller first
// steps), until one ends elsewhere. The iterations of every try count.
TrustRegionSummary SolveSmall(const FitProblem& problem, const JacobianSource& partials,
                              CoefficientBlock& coefficients, const TrustRegionOptions& options,
                              int16_t& start_error) {
  const CoefficientBlock start = coefficients;
  const auto tiny = std::make_integer_sequence<int, kMaxCoefficients>{};
  TrustRegionSummary summary =
      SolveTinyOf(tiny, problem, partials, coefficients, options, kFirstRadius, start_error);
  if (start_error != 0) return summary;
  if (!IsConverged(summary.status) || !OnPlateau(problem, partials, coefficients)) return summary;
  int iterations = summary.passes;
  for (double radius = kFirstRadius / kRadiusShrink;
       radius >= kSmallestRadius && iterations < options.max_iterations; radius /= kRadiusShrink) {
    CoefficientBlock again = start;
    TrustRegionOptions left = options;
    left.max_iterations = options.max_iterations - iterations;
    const TrustRegionSummary s =
        SolveTinyOf(tiny, problem, partials, again, left, radius, start_error);
    iterations += s.passes;
    if (IsConverged(s.status) && !OnPlateau(problem, partials, again)) {
      coefficients = again;
      summary = s;
      break;
    }
  }
  summary.passes = iterations;
  return summary;
}

// One block of points for ceres::Solver; the parameter blocks are the
// coefficients A.. up to the last adjusted one (one value each), the fixed
// ones held constant, so only the adjusted ones have a Jacobian column. A
// trial point is evaluated by value alone, unless `trial_derivatives` asks
// that a derivative without value refuses it too.
class BlockResiduals : public ceres::CostFunction {
 public:
  BlockResiduals(const FitProblem& problem, const JacobianSource& partials,
                 const CoefficientBlock& base, size_t count, size_t begin, size_t end,
                 bool trial_derivatives)
      : problem_(problem),
        partials_(partials),
        base_(base),
        adjusted_(problem.adjusted),
        count_(count),
        begin_(begin),
        end_(end),
        trial_derivatives_(trial_derivatives) {
    set_num_residuals(static_cast<int>(end - begin));
    for (size_t k = 0; k < count; ++k) mutable_parameter_block_sizes()->push_back(1);
  }
  bool Evaluate(const double* const* parameters, double* residuals,
                double** jacobians) const override {
    CoefficientBlock c = base_;
    for (size_t k = 0; k < count_; ++k) c[k] = parameters[k][0];
    const size_t n = end_ - begin_;
    if (jacobians == nullptr && !trial_derivatives_)
      return EvaluateResiduals(problem_, partials_, c, begin_, end_, residuals, nullptr, n) == 0;
    std::vector<double> jacobian(n * static_cast<size_t>(adjusted_.m));
    if (EvaluateResiduals(problem_, partials_, c, begin_, end_, residuals, jacobian.data(), n) != 0)
      return false;
    if (jacobians == nullptr) return true;
    for (int j = 0; j < adjusted_.m; ++j) {
      double* column = jacobians[adjusted_[j]];
      if (column != nullptr)
        std::copy_n(jacobian.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(j) * n), n,
                    column);
    }
    return true;
  }

 private:
  const FitProblem& problem_;
  const JacobianSource& partials_;
  CoefficientBlock base_;
  AdjustedSet adjusted_;
  size_t count_;
  size_t begin_, end_;
  bool trial_derivatives_;
};

TrustRegionSummary SolveFull(const FitProblem& problem, const JacobianSource& partials,
                             CoefficientBlock& coefficients, const TrustRegionOptions& options,
                             bool trial_derivatives) {
  const FitPoints& points = problem.points;
  const AdjustedSet& adjusted = problem.adjusted;
  // The coefficients A.. up to the last adjusted one.
  size_t count = 0;
  for (int j = 0; j < adjusted.m; ++j) count = std::max(count, adjusted[j] + 1);

  CoefficientBlock values = coefficients;
  ceres::Problem::Options problem_options;
  problem_options.cost_function_ownership = ceres::TAKE_OWNERSHIP;
  ceres::Problem solver_problem(problem_options);
  std::vector<double*> blocks;
  for (size_t k = 0; k < count; ++k) blocks.push_back(&values[k]);
  for (size_t begin = 0; begin < points.size(); begin += kBlockPoints)
    solver_problem.AddResidualBlock(
        new BlockResiduals(problem, partials, coefficients, count, begin,
                           std::min(points.size(), begin + kBlockPoints), trial_derivatives),
        nullptr, blocks);
  std::array<bool, kMaxCoefficients> moving{};
  for (int j = 0; j < adjusted.m; ++j) moving[adjusted[j]] = true;
  for (size_t k = 0; k < count; ++k) {
    double* block = blocks[k];
    if (!moving[k]) {
      solver_problem.SetParameterBlockConstant(block);
      continue;
    }
    const Bound& b = options.bounds[k];
    if (b.lower) solver_problem.SetParameterLowerBound(block, 0, *b.lower);
    if (b.upper) solver_problem.SetParameterUpperBound(block, 0, *b.upper);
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
  ceres::Solve(solver_options, &solver_problem, &s);

  TrustRegionSummary summary;
  summary.full_solver = true;
  summary.passes = std::max(static_cast<int>(s.iterations.size()) - 1, 0);
  if (s.termination_type == ceres::CONVERGENCE) {
    summary.status = EngineStatus(fitstatus::kConverged);
  } else if (s.termination_type == ceres::NO_CONVERGENCE) {
    summary.status = EngineStatus(fitstatus::kDoubtful);
  } else {
    summary.status = EngineStatus(fitstatus::kOverflow);
    return summary;
  }
  for (int j = 0; j < adjusted.m; ++j) {
    const size_t k = adjusted[j];
    coefficients[k] = values[k];
  }
  return summary;
}

}  // namespace

TrustRegionSummary TrustRegionFit(const FitProblem& problem, const JacobianSource& partials,
                                  CoefficientBlock& coefficients,
                                  const TrustRegionOptions& options) {
  const FitPoints& points = problem.points;
  const AdjustedSet& adjusted = problem.adjusted;
  TrustRegionSummary summary;
  const CoefficientBlock start = coefficients;
  const bool full = options.any_bound || points.size() > options.large_problem;
  // The start must have a value everywhere, with its derivatives: the fit
  // cannot begin otherwise. TinySolver's evaluation checks it itself.
  if (full || adjusted.m == 0) {
    std::vector<double> residuals(points.size());
    std::vector<double> jacobian(points.size() * static_cast<size_t>(adjusted.m));
    const int16_t error = EvaluateResiduals(problem, partials, coefficients, 0, points.size(),
                                            residuals.data(), jacobian.data(), points.size());
    if (error != 0 || adjusted.m == 0) {
      summary.status = error != 0 ? EvaluationStatus(error) : EngineStatus(fitstatus::kConverged);
      return summary;
    }
  }
  if (full) {
    summary = SolveFull(problem, partials, coefficients, options, false);
    // Ceres gives up when the derivative has no value at a point it has
    // accepted; once more, trial points are then refused for that too.
    if (summary.status == EngineStatus(fitstatus::kOverflow)) {
      coefficients = start;
      summary = SolveFull(problem, partials, coefficients, options, true);
    }
  } else {
    int16_t start_error = 0;
    summary = SolveSmall(problem, partials, coefficients, options, start_error);
    if (start_error != 0) {
      summary.status = EvaluationStatus(start_error);
      return summary;
    }
  }
  if (IsUsable(summary.status) && !AllFinite(coefficients, adjusted))
    summary.status = EngineStatus(fitstatus::kOverflow);
  if (!IsUsable(summary.status)) coefficients = start;
  return summary;
}

}  // namespace korvelan
