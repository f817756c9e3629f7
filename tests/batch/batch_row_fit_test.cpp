// The row fitter behind fit_many: every curve's figures and exit code are
// those of the fit command's runner on the same points, whether the fitter
// judged the result itself or handed it over; and the rows dealt over the
// threads reach every row once.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "batch/BatchData.h"
#include "batch/BatchFit.h"
#include "batch/BatchRowFit.h"
#include "batch/BatchThreads.h"
#include "batch/BatchVerdict.h"
#include "fit/WideFormulaModel.h"
#include "formula/WideFormula.h"

namespace korvelan {
namespace {

using namespace korvelan::batch;

constexpr const char* kDecay = "amp*EXP(-k*X)+c";
constexpr const char* kTwin = "amp*EXP(-k*X)+c+d";  // c and d are one
constexpr const char* kLogarithm = "amp*LOG(k*X+2)+c";
constexpr const char* kGrowth = "A*EXP(B*X)";
constexpr const char* kLetters = "A*EXP(-B*X)+C";  // the program's form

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
  // As fit reports them: none for a coefficient a bound holds.
  for (size_t c = 0; c < k && outcome.has_statistics; ++c)
    if (outcome.statistics.coefficient[c].has_error && !ReportedAtBound(outcome, c))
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

// The options of a case: none but one.
FitOptions Plain() {
  return {};
}
FitOptions Absolute() {
  FitOptions o;
  o.absolute_sigma = true;
  return o;
}
FitOptions Fixing(const char* name) {
  FitOptions o;
  o.fix.push_back(CoefficientRef{name, 0});
  return o;
}
FitOptions Bounding(const char* name, double low, double high) {
  FitOptions o;
  o.bounds.push_back(NamedBound{{name, 0}, Bound{low, high}});
  return o;
}
FitOptions Limited(int iterations) {
  FitOptions o;
  o.max_iterations = iterations;
  return o;
}
FitOptions Huber() {
  FitOptions o;
  o.loss = RobustLoss{LossKind::kHuber, 0.05};
  return o;
}
FitOptions Program() {
  FitOptions o;
  o.method = Method::kLevenbergMarquardt;
  return o;
}

struct RowCase {
  const char* what;
  const char* formula;
  Curve curve;
  std::vector<double> start;
  FitOptions options;
  int status;
  bool by_runner;
};

TEST(BatchRowFit, EveryCurveHasTheFiguresOfTheFitCommand) {
  const Curve noisy = Decay(40), weighted = WithSigma(Decay(40));
  // clang-format off
  const RowCase cases[] = {
      {"a plain fit",                       kDecay,     noisy,        {1, 1, 0},    Plain(),               kExitOk,           false},
      {"weights 1/sigma^2, errors scaled",  kDecay,     weighted,     {1, 1, 0},    Plain(),               kExitOk,           false},
      {"absolute sigma",                    kDecay,     weighted,     {1, 1, 0},    Absolute(),            kExitOk,           false},
      {"more points than one block of J",   kDecay,     Decay(700),   {1, 1, 0},    Plain(),               kExitOk,           false},
      {"a fixed coefficient",               kDecay,     noisy,        {1, 1, 0.3},  Fixing("c"),           kExitOk,           false},
      {"bounds that leave the result free", kDecay,     noisy,        {1, 1, 0},    Bounding("k", 0, 10),  kExitOk,           false},
      {"points exactly on the curve",       kDecay,     Decay(30, 0), {1, 1, 0},    Plain(),               kExitOk,           false},
      {"the limit short of the minimum",    kDecay,     noisy,        {1, 1, 0},    Limited(2),            kExitDoubtful,     false},
      // Stationary already: the iteration limit alone makes it doubtful.
      {"the limit at the minimum",          kDecay,     noisy,        {1, 1, 0},    Limited(4),            kExitDoubtful,     false},
      {"F without a value at the start",    kLogarithm, noisy,        {1, -1, 0},   Plain(),               kExitFitFailed,    false},
      {"fewer points than coefficients",    kDecay,     Decay(2),     {1, 1, 0},    Plain(),               kExitTooFewPoints, false},
      // The gradient left along A, which the points do not determine.
      {"a start so far off A vanishes",     kGrowth,    Reference(),  {1, 10},      Plain(),               kExitDegenerate,   false},
      {"a start outside its bounds",        kDecay,     noisy,        {1, 20, 0},   Bounding("k", 0, 10),  kExitBadOption,    false},
      {"two coefficients as one",           kTwin,      noisy,        {1, 1, 0, 0}, Plain(),               kExitDegenerate,   false},
      {"a coefficient held by its bound",   kDecay,     noisy,        {1, 0.2, 0},  Bounding("k", 0, 0.5), kExitOk,           false},
      {"as many points as coefficients",    kDecay,     Decay(3),     {1, 1, 0},    Plain(),               kExitOk,           false},
      // The fit command's runner itself.
      {"a robust loss",                     kDecay,     noisy,        {1, 1, 0},    Huber(),               kExitOk,           true},
      {"the program's Levenberg-Marquardt", kLetters,   noisy,        {1, 1, 0},    Program(),             kExitOk,           true},
  };
  // clang-format on
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    WideFormula formula;
    ASSERT_EQ(CompileWideFormula(c.formula, formula).number, 0);
    const FitOptions& options = c.options;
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
