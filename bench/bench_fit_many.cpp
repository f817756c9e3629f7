// Where one curve of fit_many goes, on one thread: 10^4 curves of 50 points,
// A*EXP(-B*X)+C with noise (the Python module's benchmark), fitted by the
// row fitter (batch/BatchRowFit.h) as fit_many fits them; then the same
// curves through the engine alone (TrustRegionFit), counting the model's
// evaluations of values and of values with J; one evaluation of each kind
// alone; and what the fit command computes after the engine, the statistics
// of the result (ComputeCurveStatistics) and the diagnostics that give its
// verdict (DiagnoseFit). The row's time splits into the engine's own work,
// the evaluations inside it, the statistics, the diagnostics, and the rest
// (the overhead of a row).
//
// Lines: bench=fit_many case=NAME key=value ..., medians of the rounds in
// microseconds per curve; allocations_per_fit counts the heap allocations of
// one engine fit and of one statistics run after the first round (this
// program counts every operator new).
//
//   bench_fit_many [--curves 10000] [--points 50]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "batch/BatchRowFit.h"
#include "fit/FitDiagnostics.h"
#include "fit/FitStatistics.h"
#include "fit/WideFormulaModel.h"
#include "fit/trust_region/TrustRegionFit.h"
#include "formula/WideFormula.h"

namespace {

// Every heap allocation of this program, to tell which parts allocate.
size_t allocations = 0;

}  // namespace

void* operator new(size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace {

using namespace korvelan;

constexpr int kRounds = 7;
constexpr const char* kFormula = "A*EXP(-B*X)+C";

struct Curves {
  std::vector<double> x;
  std::vector<std::vector<double>> y;
};

// The Python benchmark's curves: A in [1, 5], B in [0.5, 2], C in [-1, 1],
// noise of 0.02 on 50 points of [0, 5].
Curves MakeCurves(size_t count, size_t points) {
  std::mt19937_64 random(0);
  std::uniform_real_distribution<double> a(1, 5), b(0.5, 2), c(-1, 1);
  std::normal_distribution<double> noise(0, 0.02);
  Curves curves;
  for (size_t i = 0; i < points; ++i)
    curves.x.push_back(5.0 * static_cast<double>(i) / static_cast<double>(points - 1));
  for (size_t r = 0; r < count; ++r) {
    const double ar = a(random), br = b(random), cr = c(random);
    std::vector<double> y;
    for (double x : curves.x) y.push_back(ar * std::exp(-br * x) + cr + noise(random));
    curves.y.push_back(std::move(y));
  }
  return curves;
}

// The model, counting the points it is asked for with and without J.
class CountingModel : public CurveModel {
 public:
  explicit CountingModel(const CurveModel& model) : model_(model) {}
  size_t CoefficientCount() const override { return model_.CoefficientCount(); }
  size_t Evaluate(std::span<const double> xs, std::span<const double> p, std::span<double> values,
                  std::span<const size_t> columns, std::span<double> jacobian,
                  int16_t& error) const override {
    (columns.empty() ? value_points : jacobian_points) += xs.size();
    return model_.Evaluate(xs, p, values, columns, jacobian, error);
  }
  mutable size_t value_points = 0, jacobian_points = 0;

 private:
  const CurveModel& model_;
};

// Microseconds per curve of `each(curve)` over every curve, the median of
// the rounds.
template <typename F>
double MicrosecondsPerCurve(size_t count, F&& each) {
  std::vector<double> rounds;
  for (int round = 0; round < kRounds; ++round)
    rounds.push_back(bench::MillisecondsOf([&] {
                       for (size_t r = 0; r < count; ++r) each(r);
                     }) *
                     1000 / static_cast<double>(count));
  return bench::SpreadOf(rounds).median;
}

// The heap allocations of each(curve) per curve, after one warming call.
template <typename F>
double AllocationsPerCurve(size_t count, F&& each) {
  each(0);
  const size_t before = allocations;
  for (size_t r = 0; r < count; ++r) each(r);
  return static_cast<double>(allocations - before) / static_cast<double>(count);
}

}  // namespace

int main(int argc, char** argv) {
  size_t count = 10000, points = 50;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--curves") == 0) count = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--points") == 0) points = std::strtoul(argv[i + 1], nullptr, 10);
  }
  const Curves curves = MakeCurves(count, points);
  WideFormula formula;
  if (CompileWideFormula(kFormula, formula).number != 0) return 1;
  const WideFormulaModel model(formula);
  const std::vector<double> start{1, 1, 0};
  const size_t k = start.size();

  // As fit_many fits them, keeping each curve's result for the pieces below.
  batch::RowFitter fitter(formula, model, batch::FitOptions{});
  std::vector<std::vector<double>> results(count, std::vector<double>(k));
  std::vector<double> stderrs(k);
  size_t by_runner = 0, converged = 0;
  const double row_us = MicrosecondsPerCurve(count, [&](size_t r) {
    batch::RowFigures figures{results[r], stderrs};
    fitter.Fit(FitPoints{curves.x, curves.y[r], {}}, start, figures);
    by_runner += figures.by_runner ? 1 : 0;
    converged += figures.status == 0 ? 1 : 0;
  });
  std::printf("bench=fit_many case=row curves=%zu points=%zu us=%.2f converged=%zu by_runner=%zu\n",
              count, points, row_us, converged / kRounds, by_runner / kRounds);

  // The engine alone, on the same problems.
  const CountingModel counting(model);
  std::vector<double> parameters;
  std::vector<FitSummary> summaries(count);
  parameters.reserve(k);
  const auto engine_fit = [&](size_t r) {
    const CurveSet set{FitPoints{curves.x, curves.y[r], {}}, {}};
    const CurveFitProblem problem{counting, std::span<const CurveSet>(&set, 1)};
    TrustRegionOptions options;
    options.threads = 1;
    parameters.assign(start.begin(), start.end());
    summaries[r] = TrustRegionFit(problem, parameters, options);
  };
  const double engine_us = MicrosecondsPerCurve(count, engine_fit);
  const double per_curve = static_cast<double>(count) * kRounds * static_cast<double>(points);
  const double values_per_curve = static_cast<double>(counting.value_points) / per_curve;
  const double jacobians_per_curve = static_cast<double>(counting.jacobian_points) / per_curve;
  const double engine_allocations = AllocationsPerCurve(count, engine_fit);

  // One evaluation of each kind, at each curve's result.
  const std::vector<size_t> columns{0, 1, 2};
  std::vector<double> values(points), jacobian(points * k);
  const auto evaluate = [&](size_t r, std::span<const size_t> wanted) {
    int16_t error = 0;
    model.Evaluate(curves.x, results[r], values, wanted, {jacobian.data(), wanted.size() * points},
                   error);
  };
  const double value_us = MicrosecondsPerCurve(count, [&](size_t r) { evaluate(r, {}); });
  const double jacobian_us = MicrosecondsPerCurve(count, [&](size_t r) { evaluate(r, columns); });

  // What follows the engine in the fit command: the statistics, then the
  // diagnostics from them.
  std::vector<FitStatistics> statistics(count);
  const auto problem_of = [&](size_t r, CurveSet& set) {
    set = CurveSet{FitPoints{curves.x, curves.y[r], {}}, {}};
    return CurveFitProblem{model, std::span<const CurveSet>(&set, 1)};
  };
  const auto statistics_of = [&](size_t r) {
    CurveSet set;
    statistics[r] = ComputeCurveStatistics(problem_of(r, set), results[r], formula.names);
  };
  const double statistics_us = MicrosecondsPerCurve(count, statistics_of);
  const double statistics_allocations = AllocationsPerCurve(count, statistics_of);
  const double diagnostics_us = MicrosecondsPerCurve(count, [&](size_t r) {
    CurveSet set;
    DiagnoseFit(
        {problem_of(r, set), start, results[r], summaries[r], statistics[r], formula.names});
  });

  const double engine_evaluation_us =
      values_per_curve * value_us + jacobians_per_curve * jacobian_us;
  std::printf(
      "bench=fit_many case=engine us=%.2f evaluations_of_values=%.2f "
      "evaluations_with_jacobian=%.2f\n",
      engine_us, values_per_curve, jacobians_per_curve);
  std::printf("bench=fit_many case=allocations_per_fit engine=%.2f statistics=%.2f\n",
              engine_allocations, statistics_allocations);
  std::printf("bench=fit_many case=evaluation us_values=%.3f us_with_jacobian=%.3f\n", value_us,
              jacobian_us);
  std::printf("bench=fit_many case=after_the_engine us_statistics=%.2f us_diagnostics=%.2f\n",
              statistics_us, diagnostics_us);
  std::printf(
      "bench=fit_many case=breakdown us_row=%.2f us_engine_own=%.2f us_engine_evaluation=%.2f "
      "us_statistics=%.2f us_diagnostics=%.2f us_overhead=%.2f\n",
      row_us, engine_us - engine_evaluation_us, engine_evaluation_us, statistics_us, diagnostics_us,
      row_us - engine_us - statistics_us - diagnostics_us);
  return 0;
}
