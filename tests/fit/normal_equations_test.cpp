// The normal equations of the trust-region engine, gathered block by block
// over the threads: the same figures as from the whole J, whatever the
// number of threads (the fit's result to the bit), the first point without
// a value in point order, and the pool that runs the blocks.

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "CurveTestSupport.h"
#include "fit/CurveResiduals.h"
#include "fit/WorkerPool.h"
#include "fit/trust_region/AllSets.h"
#include "fit/trust_region/BlockAccumulation.h"
#include "fit/trust_region/NormalEquationsFit.h"
#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan {
namespace {

using curvetest::FunctionCurve;
using curvetest::Noise;

// y = a exp(-r x) + c, p = {a, r, c}.
double Decay(double x, const double* p, double* g, int16_t&) {
  const double e = std::exp(-p[1] * x);
  if (g != nullptr) {
    g[0] = e;
    g[1] = -p[0] * x * e;
    g[2] = 1;
  }
  return p[0] * e + p[2];
}

// Points of a decay over [0, 5), with noise and, when `weighted`, sigma
// varying from point to point.
struct DecayPoints {
  std::vector<double> x, y, sigma;
  DecayPoints(size_t n, double a, double r, double c, bool weighted, uint64_t seed) {
    Noise noise(seed);
    for (size_t i = 0; i < n; ++i) {
      x.push_back(5.0 * static_cast<double>(i) / static_cast<double>(n));
      y.push_back(a * std::exp(-r * x.back()) + c + noise.Next(0.02));
      if (weighted) sigma.push_back(0.01 + 0.005 * static_cast<double>(i % 7));
    }
  }
  FitPoints Points() const { return FitPoints{x, y, sigma}; }
};

TEST(NormalEquations, BlocksGiveTheFiguresOfTheWholeJacobian) {
  // Two sets: the second weighted, with its amplitude and offset on one
  // parameter (their partials add); the first set's offset fixed. The
  // adjusted parameters are {0, 1, 3}.
  const FunctionCurve decay(3, Decay);
  struct Case {
    const char* name;
    size_t first, second;  // points per set
    int threads;
  };
  const Case cases[] = {
      {"one block per set", 40, 30, 1},
      {"many blocks, one thread", 9000, 4100, 1},
      {"many blocks, four threads", 9000, 4100, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const DecayPoints one(k.first, 3, 0.7, 0.5, false, 1), two(k.second, 2, 0.7, 2, true, 2);
    const std::vector<CurveSet> sets = {{one.Points(), {0, 1, 2}}, {two.Points(), {3, 1, 3}}};
    const bool fixed[4] = {false, false, true, false};
    const CurveFitProblem problem{decay, sets, fixed};
    const std::vector<double> p = {2.5, 0.6, 0.4, 1.8};
    const CurveResiduals residuals(problem, AdjustedParameters(problem, p.size()), p.size());
    ASSERT_TRUE(residuals.valid());
    const size_t n = residuals.points(), m = residuals.adjusted().size();
    ASSERT_EQ(m, 3u);

    // The whole J and [J r], for reference (a set writes only its columns).
    Eigen::MatrixXd augmented = Eigen::MatrixXd::Zero(n, m + 1);
    ASSERT_EQ(EvaluateAllSets(residuals, p, augmented.col(m).data(), augmented.data()), 0);
    const Eigen::MatrixXd jtj = augmented.leftCols(m).transpose() * augmented.leftCols(m);
    const Eigen::VectorXd jtr = augmented.leftCols(m).transpose() * augmented.col(m);
    const double ss = augmented.col(m).squaredNorm();

    BlockAccumulator accumulator(residuals, k.threads);
    if (n > 1000) {
      EXPECT_GT(accumulator.blocks(), 4u);
    }
    ASSERT_EQ(accumulator.Run(p, kNormalEquations | kTriangle | kRounding), 0);
    const Accumulated& a = accumulator.result();
    EXPECT_NEAR(a.sum_of_squares, ss, 1e-12 * ss);
    // The roundings: sum |r_i| (2|y_i/s_i| + |r_i|) and sum (2|y_i/s_i| + |r_i|)^2.
    double rounding = 0, residual_rounding = 0;
    for (size_t set = 0; set < residuals.sets(); ++set)
      for (size_t i = 0; i < residuals.SetPoints(set); ++i) {
        const double ri = std::abs(
                         augmented(static_cast<Eigen::Index>(residuals.SetOffset(set) + i), m)),
                     t = 2 * std::abs(residuals.ScaledOrdinate(set, i)) + ri;
        rounding += ri * t;
        residual_rounding += t * t;
      }
    EXPECT_NEAR(a.rounding, rounding, 1e-12 * rounding);
    EXPECT_NEAR(a.residual_rounding, residual_rounding, 1e-12 * residual_rounding);
    const Eigen::Map<const Eigen::MatrixXd> got_jtj(a.jtj.data(), m, m);
    const Eigen::Map<const Eigen::VectorXd> got_jtr(a.jtr.data(), m);
    EXPECT_LE((got_jtj - jtj).norm(), 1e-12 * jtj.norm());
    EXPECT_LE((got_jtr - jtr).norm(), 1e-12 * jtj.norm());
    // R^T R of the gathered triangle is [J r]^T [J r].
    const Eigen::Map<const Eigen::MatrixXd> r(a.triangle.data(), m + 1, m + 1);
    const Eigen::MatrixXd gram = augmented.transpose() * augmented;
    EXPECT_TRUE(r.isUpperTriangular());
    EXPECT_LE((r.transpose() * r - gram).norm(), 1e-12 * gram.norm());

    // A pass by value alone gives the same sum of squares.
    ASSERT_EQ(accumulator.Run(p, kSumOfSquaresOnly), 0);
    EXPECT_EQ(accumulator.result().sum_of_squares, a.sum_of_squares);
  }
}

TEST(NormalEquations, AColumnMovingOneBlockOnlyHasAnEffect) {
  // F = p0 x + p1 bump(x) + p2 * 0: bump is 1 on ten points in the middle
  // of 10000 (one block among many), 0 elsewhere; p2 has no effect at all.
  const FunctionCurve model(3, [](double x, const double* p, double* g, int16_t&) {
    const double bump = x >= 5000 && x < 5010 ? 1 : 0;
    if (g != nullptr) {
      g[0] = x;
      g[1] = bump;
      g[2] = 0;
    }
    return p[0] * x + p[1] * bump;
  });
  std::vector<double> x, y;
  for (int i = 0; i < 10000; ++i) {
    x.push_back(i);
    y.push_back(2.0 * i + 1);
  }
  const CurveSet set{FitPoints{x, y}, {}};
  const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1)};
  const std::vector<double> p = {2, 3, 4};
  const CurveResiduals residuals(problem, AdjustedParameters(problem, 3), 3);
  // Alone, or gathered with the normal equations of a linearisation (and
  // its triangle, which spends the block's J after the effects read it).
  const unsigned with[] = {kEffect, kNormalEquations | kRounding | kEffect,
                           kNormalEquations | kRounding | kEffect | kTriangle};
  for (int threads : {1, 3})
    for (unsigned parts : with) {
      SCOPED_TRACE(testing::Message() << threads << " threads, parts " << parts);
      BlockAccumulator accumulator(residuals, threads);
      const std::vector<double> sizes = {2, 3, 4};
      ASSERT_EQ(accumulator.Run(p, parts, sizes), 0);
      EXPECT_EQ(accumulator.result().effect, (std::vector<char>{1, 1, 0}));
    }
}

TEST(NormalEquations, TheFirstPointWithoutValueInPointOrderIsReported) {
  // Point 3000 fails with 11, point 8000 with 22: whichever thread takes
  // which block, the pass reports 11.
  const FunctionCurve model(1, [](double x, const double* p, double* g, int16_t& error) {
    if (x == 3000) error = 11;
    if (x == 8000) error = 22;
    if (g != nullptr) g[0] = x;
    return p[0] * x;
  });
  std::vector<double> x, y;
  for (int i = 0; i < 10000; ++i) {
    x.push_back(i);
    y.push_back(i);
  }
  const CurveSet set{FitPoints{x, y}, {}};
  const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1)};
  const CurveResiduals residuals(problem, AdjustedParameters(problem, 1), 1);
  const std::vector<double> p = {1};
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    BlockAccumulator accumulator(residuals, threads);
    for (unsigned parts : {unsigned{kSumOfSquaresOnly}, unsigned{kNormalEquations}})
      EXPECT_EQ(accumulator.Run(p, parts), 11);
  }
}

TEST(NormalEquations, TheFitDoesNotDependOnTheThreads) {
  // Three decays sharing their rate on 24000 points: the blocks are added in
  // their order whatever thread evaluated them, so the result is the same
  // to the bit, and so is every step.
  const FunctionCurve decay(3, Decay);
  const DecayPoints a(8000, 5, 0.7, 1, false, 3), b(9000, 2, 0.7, -0.5, true, 4),
      c(7000, 8, 0.7, 0.2, false, 5);
  const std::vector<CurveSet> sets = {
      {a.Points(), {1, 0, 2}}, {b.Points(), {3, 0, 4}}, {c.Points(), {5, 0, 6}}};
  const std::vector<double> start = {0.4, 4, 0, 3, 0, 6, 0};
  ASSERT_EQ(NormalEquationsThreads(7, 24000, 7), 7) << "too few points to take threads";
  std::vector<double> first;
  int passes = -1;
  for (int threads : {1, 2, 3, 7}) {
    SCOPED_TRACE(threads);
    std::vector<double> p = start;
    TrustRegionOptions options;
    options.threads = threads;
    const TrustRegionSummary s = TrustRegionFit({decay, sets}, p, options);
    EXPECT_EQ(s.status, EngineStatus(fitstatus::kConverged));
    EXPECT_FALSE(s.full_solver);
    EXPECT_NEAR(p[0], 0.7, 1e-3);
    if (first.empty()) {
      first = p;
      passes = s.passes;
      continue;
    }
    EXPECT_EQ(p, first);
    EXPECT_EQ(s.passes, passes);
  }
}

TEST(NormalEquations, ManyPointsEndAtTheLeastSquaresSolution) {
  // Polynomials in x on [0, 1] fitted to 20000 noisy points (many blocks):
  // the fit must end at the solution the QR factorisation of the whole J
  // gives, to the digits its condition leaves (monomials of high degree are
  // nearly dependent there).
  struct Case {
    int degree;
    double tolerance;  // relative to the largest coefficient
  };
  for (const Case& q : {Case{2, 1e-12}, Case{7, 1e-9}, Case{11, 1e-6}}) {
    const int degree = q.degree;
    SCOPED_TRACE(degree);
    const size_t k = static_cast<size_t>(degree) + 1;
    const FunctionCurve polynomial(k, [k](double x, const double* p, double* g, int16_t&) {
      double f = 0, power = 1;
      for (size_t j = 0; j < k; ++j) {
        f += p[j] * power;
        if (g != nullptr) g[j] = power;
        power *= x;
      }
      return f;
    });
    const size_t n = 20000;
    std::vector<double> x(n), y(n);
    Noise noise(11);
    for (size_t i = 0; i < n; ++i) {
      x[i] = static_cast<double>(i) / static_cast<double>(n - 1);
      y[i] = std::sin(3 * x[i]) + noise.Next(0.01);
    }
    Eigen::MatrixXd j(n, k);
    for (size_t i = 0; i < n; ++i)
      for (size_t c = 0; c < k; ++c) j(i, c) = std::pow(x[i], static_cast<double>(c));
    const Eigen::VectorXd exact =
        j.householderQr().solve(Eigen::Map<const Eigen::VectorXd>(y.data(), n));
    const CurveSet set{FitPoints{x, y}, {}};
    std::vector<double> p(k, 0.0);
    const TrustRegionSummary s =
        TrustRegionFit({polynomial, std::span<const CurveSet>(&set, 1)}, p, TrustRegionOptions{});
    EXPECT_EQ(s.status, EngineStatus(fitstatus::kConverged));
    // Relative to the largest coefficient: the polynomial's cancel.
    const double scale = exact.cwiseAbs().maxCoeff();
    for (size_t c = 0; c < k; ++c)
      EXPECT_NEAR(p[c], exact[static_cast<Eigen::Index>(c)], q.tolerance * scale)
          << "coefficient " << c;
  }
}

TEST(NormalEquations, ThreadsPayOnlyForEnoughWork) {
  struct Case {
    int asked;
    size_t points, adjusted;
    bool one;  // one thread only
  };
  const Case cases[] = {
      {0, 50, 3, true},      {8, 50, 3, true},       {8, 2000, 2, true},
      {1, 1000000, 5, true}, {4, 1000000, 5, false}, {0, 1000000, 5, false},
  };
  for (const Case& k : cases) {
    const int threads = NormalEquationsThreads(k.asked, k.points, k.adjusted);
    if (k.one)
      EXPECT_EQ(threads, 1) << k.points << " points, " << k.asked << " asked";
    else
      EXPECT_EQ(threads, k.asked > 0
                             ? k.asked
                             : static_cast<int>(std::max(1U, std::thread::hardware_concurrency())))
          << k.points << " points, " << k.asked << " asked";
  }
}

TEST(WorkerPool, EveryTaskRunsOnceOnAThreadOfThePool) {
  // Many runs back to back: a worker late for one run must neither miss it
  // nor take a task of the next.
  for (int threads : {1, 2, 5}) {
    SCOPED_TRACE(threads);
    LeasedPool lease(threads);
    WorkerPool& pool = lease.pool();
    EXPECT_EQ(pool.threads(), threads);
    struct Counts {
      std::vector<std::atomic<int>> runs;
      std::atomic<int> bad_thread{0};
      int threads;
    };
    for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}}) {
      Counts counts{std::vector<std::atomic<int>>(count), {}, pool.threads()};
      constexpr int kRuns = 200;
      for (int run = 0; run < kRuns; ++run)
        pool.Run(
            count,
            [](void* context, size_t index, int thread) {
              auto* c = static_cast<Counts*>(context);
              c->runs[index].fetch_add(1);
              if (thread < 0 || thread >= c->threads) c->bad_thread.fetch_add(1);
            },
            &counts);
      for (size_t i = 0; i < count; ++i) EXPECT_EQ(counts.runs[i].load(), kRuns) << i;
      EXPECT_EQ(counts.bad_thread.load(), 0);
    }
  }
}

}  // namespace
}  // namespace korvelan
