// The row fitter behind fit_many: every curve's figures and exit code are
// those of the fit command's runner on the same points, whether the fitter
// judged the result itself or handed it over; and the rows dealt over the
// threads reach every row once.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "batch/BatchData.h"
#include "batch/BatchFit.h"
#include "batch/BatchRowFit.h"
#include "batch/BatchThreads.h"
#include "fit/WideFormulaModel.h"
#include "formula/WideFormula.h"

namespace korvelan {
namespace {

using namespace korvelan::batch;

constexpr const char* kDecay = "amp*EXP(-k*X)+c";

struct Curve {
  std::vector<double> x, y, sigma;
};

// amp e^(-k x) + c on n points of [0, 5], with a deterministic ripple of
// size `ripple` standing in for noise.
Curve Decay(size_t n, double ripple = 0.01) {
  Curve curve;
  for (size_t i = 0; i < n; ++i) {
    const double x = n == 1 ? 0 : 5.0 * static_cast<double>(i) / static_cast<double>(n - 1);
    curve.x.push_back(x);
    curve.y.push_back(2.5 * std::exp(-1.1 * x) + 0.3 +
                      ripple * std::sin(17.0 * static_cast<double>(i)));
  }
  return curve;
}

Curve WithSigma(Curve curve) {
  for (size_t i = 0; i < curve.x.size(); ++i)
    curve.sigma.push_back(0.01 * (1 + 0.5 * static_cast<double>(i % 3)));
  return curve;
}

Curve Reference() {
  BatchData data;
  EXPECT_FALSE(
      LoadData(DataSource{batchtest::DataPath("reference.txt"), {}}, false, false, data).failed());
  return Curve{data.x, data.y, {}};
}

struct Figures {
  std::vector<double> values, stderrs;
  double rss = NAN;
  int iterations = 0;
  int status = kExitOk;
};

// What the fit command's runner reports for the curve.
Figures ByTheRunner(const WideFormula& formula, const FitOptions& given, const Curve& curve,
                    const std::vector<double>& start) {
  const size_t k = formula.names.size();
  Figures f{std::vector<double>(k, NAN), std::vector<double>(k, NAN)};
  std::vector<BatchData> sets(1);
  sets[0].name = "la courbe";
  sets[0].x = curve.x;
  sets[0].y = curve.y;
  sets[0].sigma = curve.sigma;
  FitOptions options = given;
  options.sigma = !curve.sigma.empty();
  options.threads = 1;
  for (size_t c = 0; c < k; ++c)
    options.start.push_back(NamedValue{{formula.names[c], 0}, start[c]});
  FitOutcome outcome;
  if (BatchError e = RunBatchFit(options, FitInput{&sets, &formula, false}, outcome); e.failed()) {
    f.status = e.code;
    return f;
  }
  f.status = ExitCodeOf(outcome.verdict);
  f.iterations = outcome.summary.passes;
  f.values = outcome.values;
  for (size_t c = 0; c < k && outcome.has_statistics; ++c)
    if (outcome.statistics.coefficient[c].has_error)
      f.stderrs[c] = outcome.statistics.coefficient[c].standard_error;
  if (outcome.has_statistics && outcome.statistics.has_rss) f.rss = outcome.statistics.rss;
  return f;
}

// Equal, both NaN, or within rounding of each other.
void ExpectSameFigure(double got, double want, const std::string& what) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << what << ": " << got;
    return;
  }
  EXPECT_NEAR(got, want, 1e-12 * std::fabs(want)) << what;
}

struct RowCase {
  const char* what;
  const char* formula;
  Curve curve;
  std::vector<double> start;
  std::function<void(FitOptions&)> options;
  int status;
  bool by_runner;
};

TEST(BatchRowFit, EveryCurveHasTheFiguresOfTheFitCommand) {
  const auto none = [](FitOptions&) {};
  Curve exact = Decay(30, 0);
  const RowCase cases[] = {
      {"a plain fit", kDecay, Decay(40), {1, 1, 0}, none, kExitOk, false},
      {"weights 1/sigma^2, the errors scaled",
       kDecay,
       WithSigma(Decay(40)),
       {1, 1, 0},
       none,
       kExitOk,
       false},
      {"absolute sigma",
       kDecay,
       WithSigma(Decay(40)),
       {1, 1, 0},
       [](FitOptions& o) { o.absolute_sigma = true; },
       kExitOk,
       false},
      {"more points than one block of the evaluation",
       kDecay,
       Decay(700),
       {1, 1, 0},
       none,
       kExitOk,
       false},
      {"a fixed coefficient",
       kDecay,
       Decay(40),
       {1, 1, 0.3},
       [](FitOptions& o) {
         o.fix.push_back(CoefficientRef{"c", 0});
       },
       kExitOk,
       false},
      {"bounds that do not hold the result",
       kDecay,
       Decay(40),
       {1, 1, 0},
       [](FitOptions& o) {
         o.bounds.push_back(NamedBound{{"k", 0}, Bound{0.0, 10.0}});
       },
       kExitOk,
       false},
      {"points exactly on the curve", kDecay, exact, {1, 1, 0}, none, kExitOk, false},
      {"the iteration limit short of the minimum",
       kDecay,
       Decay(40),
       {1, 1, 0},
       [](FitOptions& o) { o.max_iterations = 2; },
       kExitDoubtful,
       false},
      // Stationary already: the limit alone makes it doubtful.
      {"the iteration limit at the minimum",
       kDecay,
       Decay(40),
       {1, 1, 0},
       [](FitOptions& o) { o.max_iterations = 4; },
       kExitDoubtful,
       false},
      {"F without a value at the start",
       "amp*LOG(k*X+2)+c",
       Decay(40),
       {1, -1, 0},
       none,
       kExitFitFailed,
       false},
      {"fewer points than coefficients",
       kDecay,
       Decay(2),
       {1, 1, 0},
       none,
       kExitTooFewPoints,
       false},
      // The gradient left along A, which the points do not determine.
      {"a start so far off that A vanishes",
       "A*EXP(B*X)",
       Reference(),
       {1, 10},
       none,
       kExitDegenerate,
       false},
      {"a start outside its bounds",
       kDecay,
       Decay(40),
       {1, 20, 0},
       [](FitOptions& o) {
         o.bounds.push_back(NamedBound{{"k", 0}, Bound{0.0, 10.0}});
       },
       kExitBadOption,
       false},
      // Handed over: the runner judges what is not a plain result.
      {"two coefficients the points cannot tell apart",
       "amp*EXP(-k*X)+c+d",
       Decay(40),
       {1, 1, 0, 0},
       none,
       kExitDegenerate,
       true},
      {"a coefficient held by its bound",
       kDecay,
       Decay(40),
       {1, 0.2, 0},
       [](FitOptions& o) {
         o.bounds.push_back(NamedBound{{"k", 0}, Bound{0.0, 0.5}});
       },
       kExitOk,
       true},
      {"as many points as coefficients", kDecay, Decay(3), {1, 1, 0}, none, kExitOk, true},
      {"a robust loss",
       kDecay,
       Decay(40),
       {1, 1, 0},
       [](FitOptions& o) {
         o.loss = RobustLoss{LossKind::kHuber, 0.05};
       },
       kExitOk,
       true},
      {"the program's Levenberg-Marquardt",
       "A*EXP(-B*X)+C",
       Decay(40),
       {1, 1, 0},
       [](FitOptions& o) { o.method = Method::kLevenbergMarquardt; },
       kExitOk,
       true},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    WideFormula formula;
    ASSERT_EQ(CompileWideFormula(c.formula, formula).number, 0);
    FitOptions options;
    c.options(options);
    const Figures want = ByTheRunner(formula, options, c.curve, c.start);
    const WideFormulaModel model(formula);
    RowFitter fitter(formula, model, options);
    const size_t k = formula.names.size();
    std::vector<double> values(k), stderrs(k);
    RowFigures got{values, stderrs};
    // Twice: what one curve leaves in the fitter's buffers changes nothing.
    for (int pass = 0; pass < 2; ++pass) {
      fitter.Fit(FitPoints{c.curve.x, c.curve.y, c.curve.sigma}, c.start, got);
      EXPECT_EQ(got.status, c.status);
      EXPECT_EQ(got.status, want.status);
      EXPECT_EQ(got.by_runner, c.by_runner);
      EXPECT_EQ(got.iterations, want.iterations);
      ExpectSameFigure(got.rss, want.rss, "rss");
      for (size_t p = 0; p < k; ++p) {
        ExpectSameFigure(values[p], want.values[p], "value of " + formula.names[p]);
        ExpectSameFigure(stderrs[p], want.stderrs[p], "stderr of " + formula.names[p]);
      }
    }
  }
}

TEST(BatchRowFit, TheRowsDealtOverTheThreadsReachEachRowOnce) {
  for (size_t rows : {0u, 1u, 7u, 1000u}) {
    const size_t threads = ThreadsFor(4, rows);
    EXPECT_EQ(threads, rows == 0 ? 1u : std::min<size_t>(4, rows));
    std::vector<std::atomic<int>> hits(rows);
    RowDealer dealer(rows, ChunkFor(rows, threads));
    RunOnThreads(threads, [&] {
      for (size_t begin = 0, end = 0; dealer.Next(begin, end);)
        for (size_t row = begin; row < end; ++row) ++hits[row];
    });
    for (size_t row = 0; row < rows; ++row) EXPECT_EQ(hits[row].load(), 1) << rows << ": " << row;
  }
}

}  // namespace
}  // namespace korvelan
