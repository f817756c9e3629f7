// The one pass over the points that the statistics and the diagnostics share:
// R folded by blocks of rows equals R folded row by row; the figures do not
// depend on how many threads folded the chunks (nor on a second caller at
// the same time), and match sums taken here point by point; the diagnostics
// read the statistics' Jacobian instead of evaluating F again, and say what
// they said when they evaluated it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "fit/CountingCurveModel.h"
#include "fit/CovarianceFactorisation.h"
#include "fit/CurveTestSupport.h"
#include "fit/FitDiagnostics.h"
#include "fit/FitStatistics.h"

namespace korvelan {
namespace {

using curvetest::FunctionCurve;
using curvetest::Noise;

// R of `rows` (row major, m columns) folded one row at a time.
SquareMatrix RowByRow(const std::vector<double>& rows, int m) {
  SquareMatrix r(m);
  std::vector<double> row(static_cast<size_t>(m));
  for (size_t i = 0; i < rows.size() / static_cast<size_t>(m); ++i) {
    for (int j = 0; j < m; ++j) row[static_cast<size_t>(j)] = rows[i * static_cast<size_t>(m) + j];
    FoldJacobianRow(r, row, m);
  }
  return r;
}

// The same rows folded `block` at a time, by columns.
SquareMatrix ByBlocks(const std::vector<double>& rows, int m, size_t block) {
  SquareMatrix r(m);
  const size_t n = rows.size() / static_cast<size_t>(m);
  std::vector<double> columns(static_cast<size_t>(m) * block);
  for (size_t begin = 0; begin < n; begin += block) {
    const size_t count = std::min(block, n - begin);
    for (size_t i = 0; i < count; ++i)
      for (int j = 0; j < m; ++j)
        columns[static_cast<size_t>(j) * block + i] =
            rows[(begin + i) * static_cast<size_t>(m) + static_cast<size_t>(j)];
    FoldJacobianBlock(r, columns.data(), block, count, m);
  }
  return r;
}

// Both upper triangular with a diagonal >= 0: R is then unique where J has
// full rank, so the two must agree to rounding, entry by entry.
void ExpectSameTriangle(const SquareMatrix& got, const SquareMatrix& want, int m) {
  for (int k = 0; k < m; ++k) {
    double scale = 0;
    for (int i = 0; i <= k; ++i) scale = std::max(scale, std::fabs(want[i][k]));
    EXPECT_GE(got[k][k], 0) << k;
    for (int i = 0; i < m; ++i) {
      if (i > k) {
        EXPECT_EQ(got[i][k], 0) << i << "," << k;
        continue;
      }
      EXPECT_NEAR(got[i][k], want[i][k], 1e-12 * scale) << i << "," << k;
    }
  }
}

TEST(BlockFold, GivesTheTriangleOfRowRotations) {
  struct Case {
    const char* what;
    size_t rows;
    int m;
    size_t block;
    double scale;     // of every entry
    int zero_column;  // -1: none
  };
  const Case cases[] = {
      {"a few rows", 7, 3, 256, 1, -1},
      {"many blocks, the last short", 1000, 5, 256, 1, -1},
      {"nine columns", 300, 9, 64, 1, -1},
      {"one row per block", 12, 4, 1, 1, -1},
      {"fewer rows than columns", 2, 4, 256, 1, -1},
      {"a column without effect", 50, 4, 16, 1, 2},
      {"squares that underflow", 40, 3, 16, 1e-170, -1},
      {"squares that overflow", 40, 3, 16, 1e170, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Noise noise(17);
    std::vector<double> rows(c.rows * static_cast<size_t>(c.m));
    for (size_t i = 0; i < c.rows; ++i)
      for (int j = 0; j < c.m; ++j)
        rows[i * static_cast<size_t>(c.m) + static_cast<size_t>(j)] =
            j == c.zero_column ? 0 : c.scale * (noise.Next(1) + (j == 0 ? 2 : 0));
    const SquareMatrix want = RowByRow(rows, c.m);
    const SquareMatrix got = ByBlocks(rows, c.m, c.block);
    ExpectSameTriangle(got, want, c.m);
    for (int k = 0; k < c.m; ++k)
      for (int j = 0; j < c.m; ++j) EXPECT_TRUE(std::isfinite(got[k][j])) << k << "," << j;
  }
}

TEST(BlockFold, TwoHalvesFoldedTogetherGiveTheWhole) {
  const int m = 4;
  Noise noise(5);
  std::vector<double> rows(600 * m);
  for (double& v : rows) v = noise.Next(3);
  const std::vector<double> first(rows.begin(), rows.begin() + 250 * m),
      second(rows.begin() + 250 * m, rows.end());
  SquareMatrix merged = ByBlocks(first, m, 64);
  FoldTriangle(merged, ByBlocks(second, m, 64), m);
  ExpectSameTriangle(merged, RowByRow(rows, m), m);
}

// y = a exp(-b x) + c on a few sets of points, c shared, a and b each set's.
double Decay(double x, const double* p, double* g, int16_t&) {
  const double e = std::exp(-p[1] * x);
  if (g != nullptr) {
    g[0] = e;
    g[1] = -p[0] * x * e;
    g[2] = 1;
  }
  return p[0] * e + p[2];
}

struct ManyPoints {
  std::vector<std::vector<double>> x, y, sigma;
  std::vector<CurveSet> sets;
};

// Sets of the sizes given (over several chunks, one chunk straddling two
// sets), parameters {a1, b1, a2, b2, ..., c}.
ManyPoints MakeSets(const std::vector<size_t>& sizes, bool weighted) {
  ManyPoints p;
  Noise noise(99);
  const size_t shared = 2 * sizes.size();
  for (size_t s = 0; s < sizes.size(); ++s) {
    std::vector<double> x(sizes[s]), y(sizes[s]), sigma;
    for (size_t i = 0; i < sizes[s]; ++i) {
      x[i] = 8.0 * static_cast<double>(i) / static_cast<double>(sizes[s]);
      y[i] = (3.0 + static_cast<double>(s)) * std::exp(-0.5 * x[i]) + 1 + noise.Next(0.05);
      if (weighted) sigma.push_back(0.05 + 0.01 * std::fabs(noise.Next(1)));
    }
    p.x.push_back(std::move(x));
    p.y.push_back(std::move(y));
    p.sigma.push_back(std::move(sigma));
  }
  for (size_t s = 0; s < sizes.size(); ++s)
    p.sets.push_back(CurveSet{FitPoints{p.x[s], p.y[s], p.sigma[s]}, {2 * s, 2 * s + 1, shared}});
  return p;
}

TEST(CurveStatistics, TheFiguresDoNotDependOnTheThreadsAndMatchDirectSums) {
  const FunctionCurve model(3, Decay);
  for (const bool weighted : {false, true}) {
    SCOPED_TRACE(weighted ? "weighted" : "unweighted");
    const ManyPoints points = MakeSets({30001, 5, 20003}, weighted);
    const CurveFitProblem problem{model, points.sets};
    const std::vector<double> parameters = {3.01, 0.499, 4, 0.5, 5.02, 0.501, 0.998};
    const FitStatistics one = ComputeCurveStatistics(problem, parameters, {}, 1);
    ASSERT_EQ(one.status, statstatus::kComplete);
    for (const int threads : {3, 0}) {
      const FitStatistics many = ComputeCurveStatistics(problem, parameters, {}, threads);
      EXPECT_EQ(many.rss, one.rss);
      EXPECT_EQ(many.r_squared, one.r_squared);
      EXPECT_EQ(many.distance, one.distance);
      EXPECT_EQ(many.covariance, one.covariance);
      EXPECT_EQ(many.correlation, one.correlation);
      for (size_t k = 0; k < parameters.size(); ++k)
        EXPECT_EQ(many.coefficient[k].standard_error, one.coefficient[k].standard_error) << k;
      for (size_t s = 0; s < points.sets.size(); ++s) {
        EXPECT_EQ(many.sets[s].rss, one.sets[s].rss) << s;
        EXPECT_EQ(many.sets[s].r_squared, one.sets[s].r_squared) << s;
      }
    }
    // Two callers at once: one has the threads, the other folds alone.
    FitStatistics first, second;
    std::thread other([&] { first = ComputeCurveStatistics(problem, parameters, {}, 4); });
    second = ComputeCurveStatistics(problem, parameters, {}, 4);
    other.join();
    for (const FitStatistics* s : {&first, &second}) {
      EXPECT_EQ(s->rss, one.rss);
      EXPECT_EQ(s->covariance, one.covariance);
    }
    // Point by point here, in long double: each set's RSS and R^2.
    long double total = 0;
    for (size_t s = 0; s < points.sets.size(); ++s) {
      const double p[3] = {parameters[2 * s], parameters[2 * s + 1], parameters.back()};
      long double rss = 0, wy = 0, w_sum = 0;
      const size_t n = points.x[s].size();
      std::vector<long double> w(n);
      for (size_t i = 0; i < n; ++i) {
        int16_t error = 0;
        const long double r = points.y[s][i] - Decay(points.x[s][i], p, nullptr, error);
        w[i] =
            weighted ? 1 / (static_cast<long double>(points.sigma[s][i]) * points.sigma[s][i]) : 1;
        rss += w[i] * r * r;
        wy += w[i] * points.y[s][i];
        w_sum += w[i];
      }
      long double spread = 0;
      for (size_t i = 0; i < n; ++i) {
        const long double d = points.y[s][i] - wy / w_sum;
        spread += w[i] * d * d;
      }
      total += rss;
      EXPECT_NEAR(one.sets[s].rss, static_cast<double>(rss), 1e-11 * static_cast<double>(rss));
      EXPECT_NEAR(one.sets[s].r_squared, static_cast<double>(1 - rss / spread), 1e-11);
    }
    EXPECT_NEAR(one.rss, static_cast<double>(total), 1e-11 * static_cast<double>(total));
  }
}

// Every figure, message and piece of the Jacobian the same, to the bit.
void ExpectSameStatistics(const FitStatistics& got, const FitStatistics& want) {
  EXPECT_EQ(got.status, want.status);
  EXPECT_EQ(got.messages, want.messages);
  EXPECT_EQ(got.points, want.points);
  EXPECT_EQ(got.adjusted, want.adjusted);
  EXPECT_EQ(got.ndf, want.ndf);
  EXPECT_EQ(got.weighted, want.weighted);
  EXPECT_EQ(got.scaled, want.scaled);
  EXPECT_EQ(got.has_rss, want.has_rss);
  EXPECT_EQ(got.rss, want.rss);
  EXPECT_EQ(got.has_ndf_figures, want.has_ndf_figures);
  EXPECT_EQ(got.residual_sd, want.residual_sd);
  EXPECT_EQ(got.has_r_squared, want.has_r_squared);
  EXPECT_EQ(got.r_squared, want.r_squared);
  EXPECT_EQ(got.has_distance, want.has_distance);
  EXPECT_EQ(got.distance, want.distance);
  EXPECT_EQ(got.count, want.count);
  ASSERT_EQ(got.coefficient.size(), want.coefficient.size());
  for (size_t k = 0; k < want.coefficient.size(); ++k) {
    const CoefficientStatistics &g = got.coefficient[k], &w = want.coefficient[k];
    EXPECT_EQ(g.value, w.value) << k;
    EXPECT_EQ(g.adjusted, w.adjusted) << k;
    EXPECT_EQ(g.has_error, w.has_error) << k;
    EXPECT_EQ(g.standard_error, w.standard_error) << k;
    EXPECT_EQ(g.has_percent, w.has_percent) << k;
    EXPECT_EQ(g.percent, w.percent) << k;
  }
  EXPECT_EQ(got.has_correlation, want.has_correlation);
  EXPECT_EQ(got.correlation, want.correlation);
  EXPECT_EQ(got.covariance, want.covariance);
  ASSERT_EQ(got.sets.size(), want.sets.size());
  for (size_t s = 0; s < want.sets.size(); ++s) {
    EXPECT_EQ(got.sets[s].points, want.sets[s].points) << s;
    EXPECT_EQ(got.sets[s].rss, want.sets[s].rss) << s;
    EXPECT_EQ(got.sets[s].has_r_squared, want.sets[s].has_r_squared) << s;
    EXPECT_EQ(got.sets[s].r_squared, want.sets[s].r_squared) << s;
  }
  const StatisticsJacobian &g = got.jacobian, &w = want.jacobian;
  EXPECT_EQ(g.available, w.available);
  EXPECT_EQ(g.columns, w.columns);
  EXPECT_EQ(g.gradient, w.gradient);
  EXPECT_EQ(g.residual_norm, w.residual_norm);
  EXPECT_EQ(g.largest_ordinate, w.largest_ordinate);
  EXPECT_EQ(g.parameters, w.parameters);
  EXPECT_EQ(g.model, w.model);
  EXPECT_EQ(g.sets.size(), w.sets.size());
  ASSERT_EQ(g.r.size(), w.r.size());
  for (int i = 0; i < w.r.size(); ++i)
    for (int j = 0; j < w.r.size(); ++j) EXPECT_EQ(g.r[i][j], w.r[i][j]) << i << "," << j;
  EXPECT_EQ(g.inverse.full_rank, w.inverse.full_rank);
  EXPECT_EQ(g.inverse.rank, w.inverse.rank);
  EXPECT_EQ(g.inverse.vectors, w.inverse.vectors);
  EXPECT_EQ(g.inverse.column_norm, w.inverse.column_norm);
  EXPECT_EQ(g.inverse.singular, w.inverse.singular);
}

// Figures computed into the storage of earlier ones (a row after another, as
// fit_many does) are those of a fresh computation: nothing of the previous
// problem is left, whether it had more coefficients, more sets, weights, a
// fixed coefficient, or ended early.
TEST(CurveStatistics, FiguresIntoUsedStorageAreThoseOfAFreshComputation) {
  const FunctionCurve model(3, Decay);
  const ManyPoints two_weighted = MakeSets({300, 7}, true);
  const ManyPoints one_plain = MakeSets({40}, false);
  const ManyPoints empty = MakeSets({0}, false);
  const bool fix_rate[] = {false, true, false};
  struct Case {
    const char* name;
    CurveFitProblem problem;
    std::vector<double> parameters;
  };
  const std::vector<Case> cases = {
      {"two weighted sets", {model, two_weighted.sets}, {3.01, 0.499, 4, 0.5, 1.01}},
      {"one set, b fixed", {model, one_plain.sets, fix_rate}, {3.0, 0.5, 1.0}},
      {"no point", {model, empty.sets}, {3.0, 0.5, 1.0}},
      {"too few parameters", {model, two_weighted.sets}, {3.0, 0.5}},
      {"one set", {model, one_plain.sets}, {3.0, 0.5, 1.0}},
      {"two weighted sets again", {model, two_weighted.sets}, {3.01, 0.499, 4, 0.5, 1.01}},
  };
  FitStatistics reused;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputeCurveStatistics(c.problem, c.parameters, {}, 1, reused);
    ExpectSameStatistics(reused, ComputeCurveStatistics(c.problem, c.parameters, {}, 1));
  }
}

// Small matrices live inside the object, large ones on the heap: copies and
// moves between the two keep every cell.
TEST(SquareMatrixStorage, CopiesAndMovesKeepTheCells) {
  auto filled = [](int m) {
    SquareMatrix a(m);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j) a[i][j] = 100.0 * i + j + 0.5;
    return a;
  };
  auto expect_filled = [](const SquareMatrix& a, int m) {
    ASSERT_EQ(a.size(), m);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j) EXPECT_EQ(a[i][j], 100.0 * i + j + 0.5) << i << "," << j;
  };
  for (const int from : {0, 2, 6, 7, 9}) {
    for (const int to : {2, 6, 7, 9}) {
      SCOPED_TRACE(std::to_string(from) + " into " + std::to_string(to));
      const SquareMatrix source = filled(from);
      SquareMatrix copied = filled(to);
      copied = source;
      expect_filled(copied, from);
      SquareMatrix moved = filled(to);
      SquareMatrix taken = filled(from);
      moved = std::move(taken);
      expect_filled(moved, from);
      const SquareMatrix constructed(source);
      expect_filled(constructed, from);
      SquareMatrix zero(to);
      for (int i = 0; i < to; ++i)
        for (int j = 0; j < to; ++j) EXPECT_EQ(zero[i][j], 0.0);
    }
  }
}

double Exponential(double x, const double* p, double* g, int16_t&) {
  const double e = std::exp(p[1] * x);
  if (g != nullptr) {
    g[0] = e;
    g[1] = p[0] * x * e;
  }
  return p[0] * e;
}

TEST(FitDiagnostics, ReadTheStatisticsJacobianAndSayWhatAnEvaluationSays) {
  const std::vector<double> x = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<double> y = {2.70, 3.62, 4.93, 6.62, 8.99, 12.07, 16.35, 22.01};
  const std::vector<double> sigma = {0.1, 0.1, 0.2, 0.2, 0.3, 0.3, 0.5, 0.5};
  const FunctionCurve plain(2, Exponential);
  const std::vector<Bound> b_at_upper = {Bound{}, Bound{std::nullopt, 0.31}};
  struct Case {
    const char* what;
    std::vector<double> parameters;
    bool weighted;
    std::span<const Bound> bounds;
  };
  const Case cases[] = {
      {"near the minimum", {2.0, 0.3}, false, {}},
      {"weighted", {2.0, 0.3}, true, {}},
      {"short of the minimum", {1.6, 0.33}, false, {}},
      {"a coefficient at its bound", {1.9, 0.31}, false, b_at_upper},
      {"a coefficient without effect", {0.0, 0.3}, false, {}},
  };
  const std::vector<std::string> names = {"A", "B"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CountingCurveModel model(plain);
    const std::vector<CurveSet> sets = {CurveSet{
        FitPoints{x, y, c.weighted ? std::span<const double>(sigma) : std::span<const double>()},
        {}}};
    const CurveFitProblem problem{model, sets, {}, c.bounds};
    FitSummary summary;
    summary.status = EngineStatus(fitstatus::kConverged);
    const std::vector<double> start = {1, 0.1};
    const FitStatistics statistics = ComputeCurveStatistics(problem, c.parameters, names);
    const int evaluated = model.Evaluations(1);
    ASSERT_GT(evaluated, 0);
    const FitDiagnostics shared =
        DiagnoseFit({problem, start, c.parameters, summary, statistics, names});
    EXPECT_EQ(model.Evaluations(1), evaluated) << "F evaluated again";

    FitStatistics without = statistics;
    without.jacobian.available = false;
    const FitDiagnostics evaluating =
        DiagnoseFit({problem, start, c.parameters, summary, without, names});
    EXPECT_GT(model.Evaluations(1), evaluated);
    EXPECT_EQ(shared.verdict, evaluating.verdict);
    EXPECT_EQ(shared.rank, evaluating.rank);
    EXPECT_EQ(shared.free, evaluating.free);
    EXPECT_EQ(shared.undetermined, evaluating.undetermined);
    EXPECT_EQ(shared.at_bound, evaluating.at_bound);
    EXPECT_EQ(shared.warnings, evaluating.warnings);
    EXPECT_EQ(shared.notes, evaluating.notes);
    EXPECT_NEAR(shared.max_gradient, evaluating.max_gradient, 1e-9 * evaluating.max_gradient);
    if (std::isfinite(evaluating.condition))
      EXPECT_NEAR(shared.condition, evaluating.condition, 1e-9 * evaluating.condition);
    else
      EXPECT_EQ(shared.condition, evaluating.condition);
  }
}

TEST(FitDiagnostics, EvaluateWhereTheStatisticsWereTakenElsewhere) {
  const std::vector<double> x = {1, 2, 3, 4, 5}, y = {2.7, 3.6, 4.9, 6.6, 9.0};
  const std::vector<double> other_y = {2.7, 3.6, 4.9, 6.6, 9.1};
  const FunctionCurve plain(2, Exponential);
  const CountingCurveModel model(plain);
  const std::vector<CurveSet> sets = {CurveSet{FitPoints{x, y}, {}}};
  const std::vector<CurveSet> other_sets = {CurveSet{FitPoints{x, other_y}, {}}};
  const bool fix_b[] = {false, true};
  const CurveFitProblem problem{model, sets};
  FitSummary summary;
  summary.status = EngineStatus(fitstatus::kConverged);
  const std::vector<double> at = {2, 0.3}, start = {1, 0.1};
  const FitStatistics statistics = ComputeCurveStatistics(problem, at);
  struct Case {
    const char* what;
    CurveFitProblem problem;
    std::vector<double> parameters;
  };
  const Case cases[] = {
      {"other parameters", problem, {2, 0.30000001}},
      {"other points", CurveFitProblem{model, other_sets}, at},
      {"another model", CurveFitProblem{plain, sets}, at},
      {"other adjusted coefficients", CurveFitProblem{model, sets, fix_b}, at},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(JacobianMatches(statistics.jacobian, c.problem, c.parameters));
  }
  EXPECT_TRUE(JacobianMatches(statistics.jacobian, problem, at));
  // A copy of the sets that views the same points is the same problem.
  const std::vector<CurveSet> copied = sets;
  EXPECT_TRUE(JacobianMatches(statistics.jacobian, CurveFitProblem{model, copied}, at));
  const int evaluated = model.Evaluations(1);
  DiagnoseFit({problem, start, cases[0].parameters, summary, statistics});
  EXPECT_GT(model.Evaluations(1), evaluated);
}

}  // namespace
}  // namespace korvelan
