// The trust-region engine's own cost on large and small problems, on the
// model A*EXP(-B*X)+C*SIN(D*X)+E of the wide form (WideFormulaModel) and the
// same F written in C++ (hand), on synthetic points over [0, 10]:
//
//   bench=engine case=per_point/nN/wide|hand threads=1 iterations= ms= ns_per_point_iteration=
//         model_ns_per_point_iteration= engine_ns_per_point_iteration=
//     one thread; model_: the time inside the model's Evaluate, engine_: the
//     rest (the passes, the normal equations, the steps).
//   bench=engine case=threads/nN/tT ms= speedup= efficiency=
//     the wide model, T threads (1, 2, 4, 8, min(15, nproc)) at 10^4 and 10^6.
//   bench=engine case=rss nproc= peak_kib_n1000= peak_kib_n10000000= bytes_per_point=
//     (peak RSS after the fit of 10^7 points - after the fit of 10^3 points,
//     in one child process, the points themselves included) / (10^7 - 10^3).
//   bench=engine case=small_exp50/wide|hand us= iterations=
//   bench=engine case=small_exp50_near/wide|hand us= iterations=
//     a whole fit of A*EXP(-B*X)+C on 50 points, as the Python module's
//     fit_many runs one per curve: from afar, and from near the result.
//
//   bench_engine [per_point|threads|rss|small]   (all by default)

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchStats.h"
#include "fit/WideFormulaModel.h"
#include "fit/trust_region/TrustRegionFit.h"
#include "formula/WideFormula.h"

namespace {

using namespace korvelan;

const char* const kWave = "A*EXP(-B*X)+C*SIN(D*X)+E";
const double kWaveTruth[5] = {2.5, 0.4, 1.2, 1.7, 0.3};
const double kWaveStart[5] = {2, 0.3, 1, 1.65, 0};

// A*EXP(-B*X)+C*SIN(D*X)+E by hand, coefficients A..E at 0..4.
class HandWave : public CurveModel {
 public:
  size_t CoefficientCount() const override { return 5; }
  size_t Evaluate(std::span<const double> xs, std::span<const double> p, std::span<double> values,
                  std::span<const size_t> columns, std::span<double> jacobian,
                  int16_t& error) const override {
    error = 0;
    const size_t n = xs.size();
    for (size_t i = 0; i < n; ++i) {
      const double x = xs[i], e = std::exp(-p[1] * x), s = std::sin(p[3] * x);
      values[i] = p[0] * e + p[2] * s + p[4];
      if (columns.empty()) continue;
      const double g[5] = {e, -p[0] * x * e, s, p[2] * x * std::cos(p[3] * x), 1};
      for (size_t c = 0; c < columns.size(); ++c) jacobian[c * n + i] = g[columns[c]];
    }
    return n;
  }
};

// A*EXP(-B*X)+C by hand.
class HandDecay : public CurveModel {
 public:
  size_t CoefficientCount() const override { return 3; }
  size_t Evaluate(std::span<const double> xs, std::span<const double> p, std::span<double> values,
                  std::span<const size_t> columns, std::span<double> jacobian,
                  int16_t& error) const override {
    error = 0;
    const size_t n = xs.size();
    for (size_t i = 0; i < n; ++i) {
      const double x = xs[i], e = std::exp(-p[1] * x);
      values[i] = p[0] * e + p[2];
      if (columns.empty()) continue;
      const double g[3] = {e, -p[0] * x * e, 1};
      for (size_t c = 0; c < columns.size(); ++c) jacobian[c * n + i] = g[columns[c]];
    }
    return n;
  }
};

// Another model, the nanoseconds spent in its Evaluate summed (over every
// thread).
class TimedModel : public CurveModel {
 public:
  explicit TimedModel(const CurveModel& model) : model_(model) {}
  size_t CoefficientCount() const override { return model_.CoefficientCount(); }
  size_t Evaluate(std::span<const double> xs, std::span<const double> p, std::span<double> values,
                  std::span<const size_t> columns, std::span<double> jacobian,
                  int16_t& error) const override {
    const auto t0 = std::chrono::steady_clock::now();
    const size_t done = model_.Evaluate(xs, p, values, columns, jacobian, error);
    const auto t1 = std::chrono::steady_clock::now();
    ns_.fetch_add(static_cast<uint64_t>(std::chrono::duration<double, std::nano>(t1 - t0).count()),
                  std::memory_order_relaxed);
    return done;
  }
  double TakeNanoseconds() const { return static_cast<double>(ns_.exchange(0)); }

 private:
  const CurveModel& model_;
  mutable std::atomic<uint64_t> ns_{0};
};

// The wave's points: F at the truth plus a deterministic noise of 0.05.
void WavePoints(size_t n, std::vector<double>& x, std::vector<double>& y) {
  const HandWave wave;
  x.resize(n);
  y.resize(n);
  for (size_t i = 0; i < n; ++i) x[i] = 10.0 * static_cast<double>(i) / static_cast<double>(n);
  std::vector<size_t> none;
  int16_t error = 0;
  wave.Evaluate(x, kWaveTruth, y, none, {}, error);
  uint64_t state = 2027;
  for (double& v : y) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    v += (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.1;
  }
}

bool CompileOrSay(const char* text, WideFormula& formula) {
  if (CompileWideFormula(text, formula).number == 0) return true;
  std::printf("bench=engine case=error formula=unreadable\n");
  return false;
}

// The model's coefficients in the order of names (the formula's own order
// may differ): the start vector in the model's order.
std::vector<double> InModelOrder(const WideFormula& formula, const char* const* names,
                                 const double* values, size_t count) {
  std::vector<double> out(count);
  for (size_t k = 0; k < count; ++k)
    out[FindCoefficient(formula, names[k]).value_or(k)] = values[k];
  return out;
}

const char* const kWaveNames[5] = {"A", "B", "C", "D", "E"};

struct FitRun {
  TrustRegionSummary summary;
  double ms = 0;
};

FitRun FitOnce(const CurveModel& model, const std::vector<double>& x, const std::vector<double>& y,
               const std::vector<double>& start, int threads) {
  const CurveSet set{FitPoints{x, y}, {}};
  const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1)};
  TrustRegionOptions options;
  options.threads = threads;
  FitRun run;
  std::vector<double> p = start;
  run.ms = bench::MillisecondsOf([&] { run.summary = TrustRegionFit(problem, p, options); });
  bench::g_sink = p[0];
  return run;
}

int RoundsFor(size_t n) {
  return n >= 1000000 ? 3 : n >= 100000 ? 5 : 9;
}

void PerPoint() {
  WideFormula formula;
  if (!CompileOrSay(kWave, formula)) return;
  const WideFormulaModel wide(formula);
  const HandWave hand;
  for (size_t n :
       {size_t{1000}, size_t{10000}, size_t{100000}, size_t{1000000}, size_t{10000000}}) {
    std::vector<double> x, y;
    WavePoints(n, x, y);
    for (const bool is_hand : {false, true}) {
      const CurveModel& inner = is_hand ? static_cast<const CurveModel&>(hand) : wide;
      const TimedModel timed(inner);
      const std::vector<double> start = is_hand ? std::vector<double>(kWaveStart, kWaveStart + 5)
                                                : InModelOrder(formula, kWaveNames, kWaveStart, 5);
      const int rounds = n >= 10000000 ? 1 : RoundsFor(n);
      std::vector<double> total, model_share;
      TrustRegionSummary s;
      for (int r = 0; r < rounds; ++r) {
        timed.TakeNanoseconds();
        const FitRun run = FitOnce(timed, x, y, start, 1);
        s = run.summary;
        const double per = static_cast<double>(n) * std::max(s.passes, 1);
        total.push_back(run.ms * 1e6 / per);
        model_share.push_back(timed.TakeNanoseconds() / per);
      }
      const bench::Spread t = bench::SpreadOf(total), m = bench::SpreadOf(model_share);
      bench::Line("engine", "per_point/n" + std::to_string(n) + (is_hand ? "/hand" : "/wide"))
          .Number("threads", 1)
          .Number("status", s.status.number)
          .Number("iterations", s.passes)
          .Figure("ns_per_point_iteration", t, "%.2f")
          .Number("model_ns_per_point_iteration", m.median, "%.2f")
          .Number("engine_ns_per_point_iteration", t.median - m.median, "%.2f")
          .Print();
      std::fflush(stdout);
    }
  }
}

void Threads() {
  WideFormula formula;
  if (!CompileOrSay(kWave, formula)) return;
  const WideFormulaModel wide(formula);
  const int nproc = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  const std::vector<double> start = InModelOrder(formula, kWaveNames, kWaveStart, 5);
  for (size_t n : {size_t{10000}, size_t{1000000}}) {
    std::vector<double> x, y;
    WavePoints(n, x, y);
    double one = 0;
    for (int threads : {1, 2, 4, 8, std::min(15, nproc)}) {
      std::vector<double> rounds;
      TrustRegionSummary s;
      for (int r = 0; r < RoundsFor(n); ++r) {
        const FitRun run = FitOnce(wide, x, y, start, threads);
        rounds.push_back(run.ms);
        s = run.summary;
      }
      const bench::Spread t = bench::SpreadOf(rounds);
      if (threads == 1) one = t.median;
      bench::Line("engine", "threads/n" + std::to_string(n) + "/t" + std::to_string(threads))
          .Number("nproc", nproc)
          .Number("status", s.status.number)
          .Number("iterations", s.passes)
          .Figure("ms", t, "%.3f")
          .Number("speedup", one / t.median, "%.2f")
          .Number("efficiency", one / t.median / threads, "%.2f")
          .Print();
      std::fflush(stdout);
    }
  }
}

long PeakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Run in a child process of its own, so that nothing before counts.
void Rss() {
  WideFormula formula;
  if (!CompileOrSay(kWave, formula)) return;
  const WideFormulaModel wide(formula);
  const std::vector<double> start = InModelOrder(formula, kWaveNames, kWaveStart, 5);
  const size_t sizes[2] = {1000, 10000000};
  long peak[2] = {};
  int status[2] = {};
  for (int k = 0; k < 2; ++k) {
    std::vector<double> x, y;
    WavePoints(sizes[k], x, y);
    status[k] = FitOnce(wide, x, y, start, 0).summary.status.number;
    peak[k] = PeakKib();
  }
  const int nproc = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  bench::Line("engine", "rss")
      .Number("nproc", nproc)
      .Number("status", std::max(status[0], status[1]))
      .Number("peak_kib_n1000", static_cast<double>(peak[0]), "%.0f")
      .Number("peak_kib_n10000000", static_cast<double>(peak[1]), "%.0f")
      .Number(
          "bytes_per_point",
          static_cast<double>(peak[1] - peak[0]) * 1024 / static_cast<double>(sizes[1] - sizes[0]),
          "%.1f")
      .Print();
}

void Small() {
  WideFormula formula;
  if (!CompileOrSay("A*EXP(-B*X)+C", formula)) return;
  const WideFormulaModel wide(formula);
  const HandDecay hand;
  std::vector<double> x(50), y(50);
  for (size_t i = 0; i < 50; ++i) {
    x[i] = 0.1 * static_cast<double>(i);
    y[i] = 3 * std::exp(-0.8 * x[i]) + 0.5 + 0.01 * std::sin(7.0 * static_cast<double>(i));
  }
  const char* const names[3] = {"A", "B", "C"};
  // From afar, and from near the result (a curve of a family, started at its
  // neighbour's result).
  const double far[3] = {1, 0.3, 0}, near[3] = {2.9, 0.75, 0.45};
  for (const double* begin : {far, near})
    for (const bool is_hand : {false, true}) {
      const CurveModel& model = is_hand ? static_cast<const CurveModel&>(hand) : wide;
      const std::vector<double> start =
          is_hand ? std::vector<double>(begin, begin + 3) : InModelOrder(formula, names, begin, 3);
      const CurveSet set{FitPoints{x, y}, {}};
      const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1)};
      TrustRegionOptions options;
      options.threads = 1;
      TrustRegionSummary s;
      std::vector<double> rounds;
      for (int r = 0; r < bench::kMinRounds; ++r) {
        constexpr int kFits = 2000;
        rounds.push_back(bench::MillisecondsOf([&] {
                           for (int i = 0; i < kFits; ++i) {
                             std::vector<double> p = start;
                             s = TrustRegionFit(problem, p, options);
                             bench::g_sink = p[1];
                           }
                         }) *
                         1000 / kFits);
      }
      bench::Line("engine", std::string(begin == far ? "small_exp50/" : "small_exp50_near/") +
                                (is_hand ? "hand" : "wide"))
          .Number("status", s.status.number)
          .Number("iterations", s.passes)
          .Figure("us", bench::SpreadOf(rounds), "%.2f")
          .Print();
      std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "rss-child") {
    Rss();
    return 0;
  }
  if (what.empty() || what == "small") Small();
  if (what.empty() || what == "per_point") PerPoint();
  if (what.empty() || what == "threads") Threads();
  if (what.empty() || what == "rss") {
    std::fflush(stdout);
    const std::string child = std::string(argv[0]) + " rss-child";
    if (std::system(child.c_str()) != 0) std::printf("bench=engine case=rss error=child\n");
  }
  return 0;
}
