#include "fit/trust_region/NormalEquationsFit.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

#include "fit/FitDiagnostics.h"
#include "fit/ThreadReused.h"
#include "fit/trust_region/BlockAccumulation.h"

namespace korvelan {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// A step below 1e-12 of the parameters, where the convergence is
// quadratic, leaves a change below rounding for the next one.
constexpr double kStepTolerance = 1e-12;
// The sum of squares is known to a few units in the last place of each F
// and y: a change below that is rounding.
constexpr double kRoundingUnits = 4;
// At most this many Gauss-Newton steps finish a fit.
constexpr int kFinishingSteps = 8;
// The smallest ratio of the extreme eigenvalues of the scaled normal
// equations for which the finishing steps are solved from them: a step's
// relative error is about the rounding of a double over that ratio, 1e-8
// here, on a step that is itself a small correction.
constexpr double kMostConditionLoss = 1e-8;
// The first trust region, and the smaller ones a fit that ended on a
// plateau is tried again with, each a hundredth of the one before.
constexpr double kFirstRadius = 1e4;
constexpr double kSmallestRadius = 1e-6;
constexpr double kRadiusShrink = 100;
// TinySolver's bounds on the diagonal that sets the damping.
constexpr double kSmallestDiagonal = 1e-6;
constexpr double kLargestDiagonal = 1e32;
// Up to this many adjusted parameters, the normal equations and steps have
// fixed sizes (on the stack); beyond, dynamic ones.
constexpr int kFixedSizes = 6;
// A thread pays for waking once it has this many point-columns
// (points x (adjusted parameters + 1)) to evaluate in each pass.
constexpr size_t kWorkPerThread = 4096;

// TinySolver's damping: u weighs the diagonal added to the normal equations
// (the inverse of the trust region's radius); a step taken with the ratio
// rho of the actual to the predicted decrease widens the region when the
// linear model was good, a refused one narrows it ever faster.
struct Damping {
  explicit Damping(double radius) : u(1.0 / radius) {}
  void Taken(double rho) {
    const double t = 2 * rho - 1;
    u *= std::max(1 / 3.0, 1 - t * t * t);
    v = 2;
  }
  void Refused() {
    u *= v;
    v *= 2;
  }
  double u, v = 2;
};

// The passes over the points at a parameter vector, and what the last
// linearisation found.
class Linearisation {
 public:
  Linearisation(const CurveResiduals& residuals, const std::vector<double>& base, int threads)
      : residuals_(residuals), m_(residuals.adjusted().size()), accumulator_(residuals, threads) {
    full_.assign(base.begin(), base.end());
    at_.resize(m_);
    sizes_.resize(m_);
    probe_.resize(m_);
  }

  size_t adjusted() const { return m_; }
  // More than one block: a triangle of [J r] costs a pass of its own.
  bool ManyBlocks() const { return accumulator_.blocks() > 1; }
  const Accumulated& result() const { return accumulator_.result(); }

  // J^T J, J^T r, the roundings and the columns' effects at `x` (adjusted
  // parameters), with the triangle of [J r] when `triangle`. The effects
  // cost a glance at J (a column stops at its first point that moves), and
  // spare the plateau test a pass of its own where the fit ends here.
  int16_t Linearise(const double* x, bool triangle) {
    valid_ = false;
    Place(x);
    for (size_t j = 0; j < m_; ++j) sizes_[j] = std::abs(x[j]);
    const int16_t error = accumulator_.Run(
        full_, kNormalEquations | kRounding | kEffect | (triangle ? kTriangle : 0u), sizes_);
    if (error != 0) return error;
    const Accumulated& a = accumulator_.result();
    std::copy(x, x + m_, at_.begin());
    valid_ = true;
    with_triangle_ = triangle;
    sum_of_squares_ = a.sum_of_squares;
    rounding_ = 2 * kRoundingUnits * kEpsilon * a.rounding;
    residual_rounding_ =
        kRoundingUnits * kRoundingUnits * kEpsilon * kEpsilon * a.residual_rounding;
    return 0;
  }
  // Whether the last linearisation is at `x`, with its triangle if asked.
  bool At(const double* x, bool triangle) const {
    return valid_ && (with_triangle_ || !triangle) && std::equal(x, x + m_, at_.begin());
  }
  // The triangle of [J r] at `x`: from the last linearisation's J where it
  // is at hand (one block), or by a linearisation with it. False when F or
  // a partial has no value there.
  bool TriangleAt(const double* x) {
    if (At(x, true)) return true;
    if (At(x, false) && accumulator_.TriangleOfLast()) {
      with_triangle_ = true;
      return true;
    }
    return Linearise(x, true) == 0;
  }
  // The sum of squares at `x`, not a number where F has no value.
  double TrialSumOfSquares(const double* x) {
    if (At(x, false)) return sum_of_squares_;
    valid_ = false;
    Place(x);
    if (accumulator_.Run(full_, kSumOfSquaresOnly) != 0) return kNaN;
    return accumulator_.result().sum_of_squares;
  }
  // True when some adjusted parameter has no effect on F at any point: even
  // a change of its whole value moves no residual beyond its rounding (or
  // its column of J is zero). A fit that ends there has stopped on a
  // plateau (a first step that sent B of A*(1-EXP(-B*X)) so far that
  // EXP(-B*X) is 0, or below 1e-30, at every point), not at a minimum.
  bool OnPlateau(const std::vector<double>& parameters) {
    const std::vector<size_t>& adjusted = residuals_.adjusted();
    for (size_t j = 0; j < m_; ++j) probe_[j] = parameters[adjusted[j]];
    if (!At(probe_.data(), false)) {
      valid_ = false;
      for (size_t j = 0; j < m_; ++j) sizes_[j] = std::abs(probe_[j]);
      if (accumulator_.Run(parameters, kEffect, sizes_) != 0) return false;
    }
    const std::vector<char>& effect = accumulator_.result().effect;
    return std::any_of(effect.begin(), effect.end(), [](char e) { return e == 0; });
  }

  double SumOfSquares() const { return sum_of_squares_; }
  // How much of the sum of squares is rounding.
  double Rounding() const { return rounding_; }
  // The size of |dr|^2 below which residuals move by rounding alone.
  double ResidualRounding() const { return residual_rounding_; }
  // The change of the sum of squares below which it tells nothing.
  double CostTest() const { return std::max(rounding_, std::numeric_limits<double>::min()); }

 private:
  void Place(const double* x) {
    const std::vector<size_t>& adjusted = residuals_.adjusted();
    for (size_t j = 0; j < m_; ++j) full_[adjusted[j]] = x[j];
  }

  // Kept on the thread: a small fit repeated there allocates nothing.
  struct Vectors {
    std::vector<double> full, at, sizes, probe;
  };
  ThreadReused<Vectors> vectors_;
  std::vector<double>& full_ = vectors_->full;
  std::vector<double>& at_ = vectors_->at;
  std::vector<double>& sizes_ = vectors_->sizes;
  std::vector<double>& probe_ = vectors_->probe;
  const CurveResiduals& residuals_;
  size_t m_;
  BlockAccumulator accumulator_;
  bool valid_ = false, with_triangle_ = false;
  double sum_of_squares_ = 0, rounding_ = 0, residual_rounding_ = 0;
};

// The steps of TinySolver with M adjusted parameters (Eigen::Dynamic for
// more than kFixedSizes).
template <int M>
class LevenbergMarquardt {
 public:
  using Matrix = Eigen::Matrix<double, M, M>;
  using Vector = Eigen::Matrix<double, M, 1>;

  explicit LevenbergMarquardt(Linearisation& linearisation)
      : lin_(linearisation),
        m_(static_cast<Eigen::Index>(linearisation.adjusted())),
        jtj_(m_, m_),
        regularised_(m_, m_),
        solver_(m_),
        g_(m_),
        scaling_(m_),
        step_(m_),
        dx_(m_),
        x_new_(m_) {}

  // From `x` (adjusted parameters, the result out) with the first trust
  // region `radius`; passes counts the steps tried.
  TrustRegionSummary Solve(Vector& x, double radius, int max_iterations, int16_t& start_error) {
    TrustRegionSummary summary;
    start_error = lin_.Linearise(x.data(), false);
    if (start_error != 0) return summary;
    if (!std::isfinite(lin_.SumOfSquares())) {
      summary.status = EngineStatus(fitstatus::kOverflow);
      return summary;
    }
    // 1 / (1 + |J column|), once: it regularises small columns.
    const Eigen::Map<const Eigen::MatrixXd> jtj(lin_.result().jtj.data(), m_, m_);
    scaling_ = (1.0 + jtj.diagonal().array().sqrt()).inverse().matrix();
    Load();
    Damping damping(radius);
    const int limit = max_iterations + 1;  // counted as TinySolver does, the start included
    int iteration = 1;
    bool stopped = false;
    for (; iteration < limit; ++iteration) {
      ComputeStep(damping.u);
      if (dx_.norm() < kStepTolerance * (x.norm() + kStepTolerance)) {
        stopped = true;
        break;
      }
      x_new_ = x + dx_;
      // Linearised at once: most steps are taken, and then the pass with J
      // is not run again. Where a partial has no value, the value alone
      // judges the step, as it would have.
      const bool linearised = lin_.Linearise(x_new_.data(), false) == 0;
      const double trial = linearised ? lin_.SumOfSquares() : lin_.TrialSumOfSquares(x_new_.data());
      const double cost_change = 2 * cost_ - trial;
      const double rho = cost_change / step_.dot(2 * g_ - jtj_ * step_);  // actual / predicted
      const bool taken = rho > 0;
      if (taken) x = x_new_;
      if (std::abs(cost_change) < cost_test_) {
        stopped = true;
        break;
      }
      if (taken) {
        // Without a Jacobian there, the linearisation of the previous point
        // stays (as TinySolver's does).
        if (linearised) Load();
        damping.Taken(rho);
      } else {
        damping.Refused();
      }
    }
    summary.passes = std::max(iteration - 1, 0);
    if (stopped) {
      const int left = max_iterations - summary.passes;
      if (lin_.ManyBlocks() && (lin_.At(x.data(), false) || lin_.Linearise(x.data(), false) == 0) &&
          WellConditioned())
        summary.passes += FinishByNormalEquations(x, left);
      else if (lin_.TriangleAt(x.data()))
        summary.passes += FinishWithGaussNewton(x, left);
    }
    summary.status = EngineStatus(stopped ? fitstatus::kConverged : fitstatus::kDoubtful);
    return summary;
  }

 private:
  // The step of the scaled normal equations damped by u times their
  // diagonal (held within TinySolver's bounds): step_ in the scaled
  // parameters, dx_ in the parameters.
  void ComputeStep(double u) {
    regularised_ = jtj_;
    for (Eigen::Index i = 0; i < m_; ++i) {
      const double d =
          std::sqrt(u * std::min(std::max(jtj_(i, i), kSmallestDiagonal), kLargestDiagonal));
      regularised_(i, i) += d * d;
    }
    solver_.compute(regularised_);
    step_ = solver_.solve(g_);
    dx_ = scaling_.asDiagonal() * step_;
  }

  // The scaled normal equations of the last linearisation.
  void Load() {
    const Accumulated& a = lin_.result();
    const Eigen::Map<const Eigen::MatrixXd> jtj(a.jtj.data(), m_, m_);
    const Eigen::Map<const Eigen::VectorXd> jtr(a.jtr.data(), m_);
    jtj_ = scaling_.asDiagonal() * jtj * scaling_.asDiagonal();
    g_ = -(scaling_.asDiagonal() * jtr);
    cost_ = lin_.SumOfSquares() / 2;
    cost_test_ = lin_.CostTest();
  }

  // Whether the normal equations of the last linearisation, scaled to a
  // unit diagonal, lose few enough digits (their condition number times the
  // rounding of a double) that a Gauss-Newton step from them is as good as
  // one from the QR factorisation: the step is then a small correction,
  // known to far more digits than it changes.
  bool WellConditioned() const {
    const Eigen::Map<const Eigen::MatrixXd> jtj(lin_.result().jtj.data(), m_, m_);
    const Vector d = jtj.diagonal().cwiseSqrt();
    if (!(d.minCoeff() > 0) || !d.allFinite()) return false;
    const Matrix unit = d.cwiseInverse().asDiagonal() * jtj * d.cwiseInverse().asDiagonal();
    const Eigen::SelfAdjointEigenSolver<Matrix> eigen(unit, Eigen::EigenvaluesOnly);
    if (eigen.info() != Eigen::Success) return false;
    return eigen.eigenvalues().minCoeff() > kMostConditionLoss * eigen.eigenvalues().maxCoeff();
  }

  // The finishing steps below (the same rule), each solved from the normal
  // equations of the pass at its point: for many points, where the triangle
  // would cost a pass of its own, and the normal equations are well
  // conditioned.
  int FinishByNormalEquations(Vector& x, int left) {
    double last = std::numeric_limits<double>::infinity();
    int steps = 0;
    for (; steps < std::min(kFinishingSteps, left); ++steps) {
      const Eigen::Map<const Eigen::MatrixXd> jtj(lin_.result().jtj.data(), m_, m_);
      const Eigen::Map<const Eigen::VectorXd> jtr(lin_.result().jtr.data(), m_);
      const Vector d = jtj.diagonal().cwiseSqrt().cwiseInverse();
      regularised_ = d.asDiagonal() * jtj * d.asDiagonal();
      solver_.compute(regularised_);
      const Vector g = -(d.asDiagonal() * jtr);
      const Vector dx = d.asDiagonal() * solver_.solve(g);
      const Vector jdx = jtj * dx;
      const double size = dx.dot(jdx);  // |J dx|^2
      if (!(size < last) || size <= lin_.ResidualRounding()) break;
      const Vector next = x + dx;
      if (next == x) break;
      const double ss = lin_.SumOfSquares() + lin_.Rounding();
      if (lin_.Linearise(next.data(), false) != 0 || !(lin_.SumOfSquares() <= ss)) {
        ++steps;
        break;
      }
      x = next;
      last = size;
    }
    return steps;
  }

  // Where the sum of squares no longer tells a better point from a worse
  // one, the step test is blind, yet the parameters are not final where
  // Gauss-Newton converges slowly (a large sum of squares). Undamped
  // Gauss-Newton steps, by the QR factorisation of [J r] (the normal
  // equations lose twice the digits), finish the fit from the last
  // linearisation while they shrink and the sum of squares does not grow
  // beyond rounding; each costs one evaluation with the Jacobian. Returns
  // the steps tried.
  int FinishWithGaussNewton(Vector& x, int left) {
    const Eigen::Index width = m_ + 1;
    double last = std::numeric_limits<double>::infinity();
    int steps = 0;
    for (; steps < std::min(kFinishingSteps, left); ++steps) {
      const Eigen::Map<const Eigen::MatrixXd> triangle(lin_.result().triangle.data(), width, width);
      // Q^T (-r) on the columns of J: |c|^2 is the size of the step in the
      // units of the points, |J dx|^2.
      const Vector c = -triangle.col(m_).head(m_);
      const double size = c.squaredNorm();
      const Matrix r = triangle.topLeftCorner(m_, m_);
      const Vector dx = r.template triangularView<Eigen::Upper>().solve(c);
      if (!(size < last) || size <= lin_.ResidualRounding()) break;
      const Vector next = x + dx;
      if (next == x) break;
      const double ss = lin_.SumOfSquares() + lin_.Rounding();
      if (lin_.Linearise(next.data(), true) != 0 || !(lin_.SumOfSquares() <= ss)) {
        ++steps;
        break;
      }
      x = next;
      last = size;
    }
    return steps;
  }

  Linearisation& lin_;
  Eigen::Index m_;
  Matrix jtj_, regularised_;
  Eigen::LDLT<Matrix> solver_;
  Vector g_, scaling_, step_, dx_, x_new_;
  double cost_ = 0, cost_test_ = 0;
};

template <int M>
TrustRegionSummary SolveFrom(Linearisation& lin, const CurveResiduals& residuals,
                             std::vector<double>& parameters, double radius, int max_iterations,
                             int16_t& start_error) {
  const std::vector<size_t>& adjusted = residuals.adjusted();
  Eigen::Matrix<double, M, 1> x(static_cast<Eigen::Index>(adjusted.size()));
  for (size_t j = 0; j < adjusted.size(); ++j)
    x[static_cast<Eigen::Index>(j)] = parameters[adjusted[j]];
  LevenbergMarquardt<M> lm(lin);
  const TrustRegionSummary summary = lm.Solve(x, radius, max_iterations, start_error);
  for (size_t j = 0; j < adjusted.size(); ++j)
    parameters[adjusted[j]] = x[static_cast<Eigen::Index>(j)];
  return summary;
}

template <int... M>
TrustRegionSummary SolveOf(std::integer_sequence<int, M...>, Linearisation& lin,
                           const CurveResiduals& residuals, std::vector<double>& parameters,
                           double radius, int max_iterations, int16_t& start_error) {
  const size_t m = residuals.adjusted().size();
  if (m > static_cast<size_t>(kFixedSizes))
    return SolveFrom<Eigen::Dynamic>(lin, residuals, parameters, radius, max_iterations,
                                     start_error);
  TrustRegionSummary summary;
  ((m == M + 1 ? (summary = SolveFrom<M + 1>(lin, residuals, parameters, radius, max_iterations,
                                             start_error),
                  0)
               : 0),
   ...);
  return summary;
}

}  // namespace

int NormalEquationsThreads(int asked, size_t n, size_t m) {
  // Asked once: the system reads a file for it, a cost beside a small fit.
  static const size_t cores = std::max(1U, std::thread::hardware_concurrency());
  const size_t wanted = asked > 0 ? static_cast<size_t>(asked) : cores;
  const size_t paying = std::max<size_t>(1, n * (m + 1) / kWorkPerThread);
  return static_cast<int>(std::min(wanted, paying));
}

TrustRegionSummary NormalEquationsFit(const CurveResiduals& residuals,
                                      std::vector<double>& parameters,
                                      const TrustRegionOptions& options, int16_t& start_error) {
  const size_t m = residuals.adjusted().size();
  Linearisation lin(residuals, parameters,
                    NormalEquationsThreads(options.threads, residuals.points(), m));
  ThreadReused<std::vector<double>> start, again;
  start->assign(parameters.begin(), parameters.end());
  const auto sizes = std::make_integer_sequence<int, kFixedSizes>{};
  TrustRegionSummary summary =
      SolveOf(sizes, lin, residuals, parameters, kFirstRadius, options.max_iterations, start_error);
  if (start_error != 0) return summary;
  if (!IsConverged(summary.status) || !lin.OnPlateau(parameters)) return summary;
  // Tried again from the start with smaller first steps, until a fit ends
  // elsewhere; the iterations of every try count.
  int iterations = summary.passes;
  for (double radius = kFirstRadius / kRadiusShrink;
       radius >= kSmallestRadius && iterations < options.max_iterations; radius /= kRadiusShrink) {
    again->assign(start->begin(), start->end());
    const TrustRegionSummary s = SolveOf(sizes, lin, residuals, *again, radius,
                                         options.max_iterations - iterations, start_error);
    iterations += s.passes;
    if (IsConverged(s.status) && !lin.OnPlateau(*again)) {
      parameters.assign(again->begin(), again->end());
      summary = s;
      break;
    }
  }
  summary.passes = iterations;
  return summary;
}

}  // namespace korvelan
