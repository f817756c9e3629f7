#include "fit/trust_region/TrustRegionFit.h"

#include "fit/FitDiagnostics.h"

#include <ceres/tiny_solver.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "fit/CurveResiduals.h"
#include "fit/trust_region/AllSets.h"
#include "fit/trust_region/FullSolve.h"

namespace korvelan {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A step below 1e-12 of the parameters, where the convergence is
// quadratic, leaves a change below rounding for the next one.
constexpr double kStepTolerance = 1e-12;
// The sum of squares is known to a few units in the last place of each F
// and y: a change below that is rounding.
constexpr double kRoundingUnits = 4;
// At most this many Gauss-Newton steps finish a fit.
constexpr int kFinishingSteps = 8;
// TinySolver's first trust region, and the smaller ones a fit that ended on
// a plateau is tried again with, each a hundredth of the one before.
constexpr double kFirstRadius = 1e4;
constexpr double kSmallestRadius = 1e-6;
constexpr double kRadiusShrink = 100;
// Up to this many adjusted parameters, TinySolver's matrices have fixed
// sizes (its normal equations and steps on the stack); beyond, dynamic ones.
constexpr int kFixedSizes = 6;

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
  TinyEvaluation(const CurveResiduals& residuals, const std::vector<double>& base,
                 double* cost_test)
      : residuals_(residuals),
        n_(residuals.points()),
        m_(residuals.adjusted().size()),
        full_(base),
        cost_test_(cost_test),
        scratch_(n_ * (m_ + 2)),
        kept_(m_) {}

  size_t adjusted() const { return m_; }
  // F and its Jacobian at `parameters`, kept: 0 or the evaluator's number.
  int16_t Linearise(const double* parameters) const {
    kept_valid_ = false;
    Place(parameters);
    double* r = scratch_.data();
    const int16_t error = EvaluateAllSets(residuals_, full_, r, r + 2 * n_);
    if (error == 0) Keep(parameters);
    return error;
  }
  const double* KeptResiduals() const { return scratch_.data(); }
  const double* KeptJacobian() const { return scratch_.data() + 2 * n_; }
  const double* KeptParameters() const { return kept_.data(); }
  double SumOfSquares() const { return sum_of_squares_; }
  double Rounding() const { return rounding_; }
  // The size of |dr|^2 below which residuals move by rounding alone.
  double ResidualRounding() const { return residual_rounding_; }

  bool Evaluate(const double* parameters, double* residuals, double* jacobian) const {
    const bool at_kept = kept_valid_ && std::equal(parameters, parameters + m_, kept_.begin());
    if (jacobian == nullptr) {
      if (at_kept) {
        std::copy_n(KeptResiduals(), n_, residuals);
        return true;
      }
      Place(parameters);
      if (EvaluateAllSets(residuals_, full_, residuals, nullptr) == 0) return true;
      std::fill(residuals, residuals + n_, kNaN);
      return false;
    }
    if (!at_kept && Linearise(parameters) != 0) return false;
    std::copy_n(KeptResiduals(), n_, residuals);
    std::copy_n(KeptJacobian(), n_ * m_, jacobian);
    return true;
  }

 private:
  void Place(const double* parameters) const {
    const std::vector<size_t>& adjusted = residuals_.adjusted();
    for (size_t j = 0; j < m_; ++j) full_[adjusted[j]] = parameters[j];
  }
  void Keep(const double* parameters) const {
    std::copy(parameters, parameters + m_, kept_.begin());
    kept_valid_ = true;
    double ss = 0, rounding = 0, residual_rounding = 0;
    for (size_t s = 0; s < residuals_.sets(); ++s) {
      for (size_t i = 0; i < residuals_.SetPoints(s); ++i) {
        const double r = scratch_[residuals_.SetOffset(s) + i];
        const double y = residuals_.ScaledOrdinate(s, i);
        ss += r * r;
        // r = F - y with |F| <= |y| + |r|: r^2 moves by 2|r| times its rounding.
        rounding += std::abs(r) * (2 * std::abs(y) + std::abs(r));
        const double unit = kRoundingUnits * std::numeric_limits<double>::epsilon() *
                            (2 * std::abs(y) + std::abs(r));
        residual_rounding += unit * unit;
      }
    }
    sum_of_squares_ = ss;
    residual_rounding_ = residual_rounding;
    rounding_ = 2 * kRoundingUnits * std::numeric_limits<double>::epsilon() * rounding;
    *cost_test_ = std::max(rounding_, std::numeric_limits<double>::min());
  }

  const CurveResiduals& residuals_;
  size_t n_, m_;
  mutable std::vector<double> full_;
  double* cost_test_;
  // The kept residuals, a spare column, the kept Jacobian (column major).
  mutable std::vector<double> scratch_;
  mutable std::vector<double> kept_;
  mutable bool kept_valid_ = false;
  mutable double sum_of_squares_ = 0, rounding_ = 0, residual_rounding_ = 0;
};

// TinySolver's functor with M adjusted parameters: its normal equations,
// their factorisation and its steps are fixed-size, or dynamic for
// M = Eigen::Dynamic.
template <int M>
class TinyResiduals {
 public:
  using Scalar = double;
  enum { NUM_RESIDUALS = Eigen::Dynamic, NUM_PARAMETERS = M };
  TinyResiduals(const TinyEvaluation& evaluation, int residuals)
      : evaluation_(evaluation), residuals_(residuals) {}
  int NumResiduals() const { return residuals_; }
  int NumParameters() const { return static_cast<int>(evaluation_.adjusted()); }
  bool operator()(const double* parameters, double* residuals, double* jacobian) const {
    return evaluation_.Evaluate(parameters, residuals, jacobian);
  }

 private:
  const TinyEvaluation& evaluation_;
  int residuals_;
};

// Where the sum of squares no longer tells a better point from a worse one,
// TinySolver's step test is blind, yet the parameters are not final where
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
  const auto m = static_cast<Eigen::Index>(evaluation.adjusted());
  const auto rows = static_cast<Eigen::Index>(n);
  Eigen::HouseholderQR<Jacobian> qr(rows, m);
  Eigen::VectorXd c(rows);
  double last = std::numeric_limits<double>::infinity();
  int steps = 0;
  for (; steps < std::min(kFinishingSteps, left); ++steps) {
    qr.compute(Eigen::Map<const Jacobian>(evaluation.KeptJacobian(), rows, m));
    c = -Eigen::Map<const Eigen::VectorXd>(evaluation.KeptResiduals(), rows);
    c.applyOnTheLeft(qr.householderQ().adjoint());
    Vector dx;
    double size = 0;  // the size of the step in the units of the points: |J dx|
    if constexpr (M == Eigen::Dynamic) {
      size = c.head(m).squaredNorm();
      dx = qr.matrixQR().topLeftCorner(m, m).template triangularView<Eigen::Upper>().solve(
          c.head(m));
    } else {
      size = c.template head<M>().squaredNorm();
      dx = qr.matrixQR()
               .template topLeftCorner<M, M>()
               .template triangularView<Eigen::Upper>()
               .solve(c.template head<M>());
    }
    if (!(size < last) || size <= evaluation.ResidualRounding()) break;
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

// The adjusted parameters' values, in the order of their columns.
std::vector<double> AdjustedValues(const CurveResiduals& residuals,
                                   const std::vector<double>& parameters) {
  std::vector<double> values;
  for (size_t j : residuals.adjusted()) values.push_back(parameters[j]);
  return values;
}

void PlaceAdjusted(const CurveResiduals& residuals, const double* values,
                   std::vector<double>& parameters) {
  const std::vector<size_t>& adjusted = residuals.adjusted();
  for (size_t j = 0; j < adjusted.size(); ++j) parameters[adjusted[j]] = values[j];
}

template <int M>
TrustRegionSummary SolveTiny(const CurveResiduals& residuals, std::vector<double>& parameters,
                             const TrustRegionOptions& options, double radius,
                             int16_t& start_error) {
  using Solver = ceres::TinySolver<TinyResiduals<M>>;
  Solver solver;
  solver.options.initial_trust_region_radius = radius;
  const TinyEvaluation evaluation(residuals, parameters, &solver.options.function_tolerance);
  const size_t n = residuals.points(), m = residuals.adjusted().size();
  const TinyResiduals<M> f(evaluation, static_cast<int>(n));
  typename Solver::Parameters p(static_cast<Eigen::Index>(m));
  const std::vector<double> start = AdjustedValues(residuals, parameters);
  std::copy(start.begin(), start.end(), p.data());
  TrustRegionSummary summary;
  start_error = evaluation.Linearise(p.data());
  if (start_error != 0) return summary;
  if (!std::isfinite(evaluation.SumOfSquares())) {
    summary.status = EngineStatus(fitstatus::kOverflow);
    return summary;
  }
  solver.options.gradient_tolerance = 0;
  solver.options.parameter_tolerance = kStepTolerance;
  solver.options.cost_threshold = 0;
  solver.options.max_num_iterations = options.max_iterations + 1;  // it counts the start
  const auto& s = solver.Solve(f, &p);
  summary.passes = std::max(s.iterations - 1, 0);
  const bool limit_hit = s.status == Solver::HIT_MAX_ITERATIONS;
  if (!limit_hit) {
    // TinySolver may end on an accepted point it has not linearised.
    const bool at_kept = std::equal(p.data(), p.data() + m, evaluation.KeptParameters());
    if (at_kept || evaluation.Linearise(p.data()) == 0)
      summary.passes +=
          FinishWithGaussNewton<M>(evaluation, n, options.max_iterations - summary.passes, p);
  }
  PlaceAdjusted(residuals, p.data(), parameters);
  summary.status = EngineStatus(limit_hit ? fitstatus::kDoubtful : fitstatus::kConverged);
  return summary;
}

template <int... M>
TrustRegionSummary SolveTinyOf(std::integer_sequence<int, M...>, const CurveResiduals& residuals,
                               std::vector<double>& parameters, const TrustRegionOptions& options,
                               double radius, int16_t& start_error) {
  const size_t m = residuals.adjusted().size();
  if (m > static_cast<size_t>(kFixedSizes))
    return SolveTiny<Eigen::Dynamic>(residuals, parameters, options, radius, start_error);
  TrustRegionSummary summary;
  ((m == M + 1
        ? (summary = SolveTiny<M + 1>(residuals, parameters, options, radius, start_error), 0)
        : 0),
   ...);
  return summary;
}

// True when some adjusted parameter has no effect on F at any point: even a
// change of its whole value moves no residual beyond its rounding (or its
// column of J is zero). A fit that ends there has stopped on a plateau (a
// first step that sent B of A*(1-EXP(-B*X)) so far that EXP(-B*X) is 0, or
// below 1e-30, at every point), not at a minimum: the sum of squares does not
// depend on that parameter.
bool OnPlateau(const CurveResiduals& residuals, const std::vector<double>& parameters) {
  const size_t n = residuals.points(), m = residuals.adjusted().size();
  std::vector<double> r(n), jacobian(n * m), rounding(n);
  if (EvaluateAllSets(residuals, parameters, r.data(), jacobian.data()) != 0) return false;
  for (size_t s = 0; s < residuals.sets(); ++s)
    for (size_t i = 0; i < residuals.SetPoints(s); ++i) {
      const size_t row = residuals.SetOffset(s) + i;
      rounding[row] = std::numeric_limits<double>::epsilon() *
                      (2 * std::abs(residuals.ScaledOrdinate(s, i)) + std::abs(r[row]));
    }
  for (size_t j = 0; j < m; ++j) {
    const double* column = jacobian.data() + j * n;
    const double size = std::abs(parameters[residuals.adjusted()[j]]);
    bool no_effect = true;
    for (size_t i = 0; i < n && no_effect; ++i)
      no_effect = column[i] == 0 || std::abs(column[i]) * size <= rounding[i];
    if (no_effect) return true;
  }
  return false;
}

// TinySolver from the start; a fit that converges on a plateau is tried
// again from the start with a smaller first trust region (smaller first
// steps), until one ends elsewhere. The iterations of every try count.
TrustRegionSummary SolveSmall(const CurveResiduals& residuals, std::vector<double>& parameters,
                              const TrustRegionOptions& options, int16_t& start_error) {
  const std::vector<double> start = parameters;
  const auto tiny = std::make_integer_sequence<int, kFixedSizes>{};
  TrustRegionSummary summary =
      SolveTinyOf(tiny, residuals, parameters, options, kFirstRadius, start_error);
  if (start_error != 0) return summary;
  if (!IsConverged(summary.status) || !OnPlateau(residuals, parameters)) return summary;
  int iterations = summary.passes;
  for (double radius = kFirstRadius / kRadiusShrink;
       radius >= kSmallestRadius && iterations < options.max_iterations; radius /= kRadiusShrink) {
    std::vector<double> again = start;
    TrustRegionOptions left = options;
    left.max_iterations = options.max_iterations - iterations;
    const TrustRegionSummary s = SolveTinyOf(tiny, residuals, again, left, radius, start_error);
    iterations += s.passes;
    if (IsConverged(s.status) && !OnPlateau(residuals, again)) {
      parameters = again;
      summary = s;
      break;
    }
  }
  summary.passes = iterations;
  return summary;
}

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
  const CurveResiduals residuals(problem, AdjustedParameters(problem, parameters.size()),
                                 parameters.size());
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
  const std::vector<double> start = parameters;
  const bool full = any_bound || n > options.large_problem || options.loss.robust();
  // The start must have a value everywhere, with its derivatives, and a
  // finite sum of squares: the fit cannot begin otherwise. TinySolver's
  // evaluation checks it itself.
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
      parameters = start;
      summary = SolveFull(problem, residuals, parameters, options, true);
    }
    // The polish compares sums of squares: not the cost of a robust loss.
    if (any_bound && !options.loss.robust() && IsUsable(summary.status))
      PolishAtBounds(problem, residuals, parameters, options, summary);
  } else {
    int16_t start_error = 0;
    summary = SolveSmall(residuals, parameters, options, start_error);
    if (start_error != 0) {
      summary.status = EvaluationStatus(start_error);
      return summary;
    }
  }
  if (IsUsable(summary.status) && !AdjustedFinite(residuals, parameters))
    summary.status = EngineStatus(fitstatus::kOverflow);
  if (!IsUsable(summary.status)) parameters = start;
  return summary;
}

}  // namespace korvelan
