// What `korvelan fit --json` does after a trust-region fit (the statistics,
// the diagnostics and the information criteria), against the fit itself.
//
// 1. The 26 NIST StRD problems of tests/data/strd from both starts:
//      bench=statistics case=NAME/startK points= fit_us= post_us= share=
//    fit_us: one TrustRegionFit, post_us: ComputeCurveStatistics +
//    DiagnoseFit + ComputeInformationCriteria at its result (medians of the
//    rounds), share = post_us / fit_us.
// 2. A*EXP(-B*X)+C*SIN(D*X)+E on 10^4..10^7 points, each size in a process of
//    its own for its peak memory:
//      bench=statistics case=large/nN fit_ms= post_ms= share= iterations=
//            post_one_thread_ms= post_bytes_per_point= peak_rss_kib= baseline_rss_kib=
//    (fit_ms and post_ms on every core, post_one_thread_ms on one);
//    post_bytes_per_point: the growth of the peak RSS over the statistics
//    alone (computed before any fit, at the truth), per point; peak_rss_kib:
//    the whole run's peak (data, fit and statistics), baseline_rss_kib the
//    peak once the points are made.
//
//   bench_statistics [strd|large]   (both by default)
//   bench_statistics post NAME       (only the statistics of NAME/start1, again
//                                     and again for 3 s: for a profiler)

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "WideStrdFits.h"
#include "fit/FitDiagnostics.h"
#include "fit/FitStatistics.h"
#include "fit/InformationCriteria.h"
#include "fit/WideFormulaModel.h"
#include "fit/trust_region/TrustRegionFit.h"
#include "formula/WideFormula.h"

using namespace korvelan;

namespace {

constexpr int kRounds = 7;

double Microseconds(std::chrono::steady_clock::time_point t0,
                    std::chrono::steady_clock::time_point t1) {
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// Everything the batch mode computes from a fit's result for its report.
struct Post {
  FitStatistics statistics;
  FitDiagnostics diagnostics;
  InformationCriteria criteria;
};

Post PostFit(const CurveFitProblem& problem, std::span<const double> start,
             std::span<const double> result, const FitSummary& summary, int threads = 0) {
  Post post;
  post.statistics = ComputeCurveStatistics(problem, result, {}, threads);
  post.diagnostics = DiagnoseFit({problem, start, result, summary, post.statistics});
  post.criteria = ComputeInformationCriteria(post.statistics.points, post.statistics.adjusted,
                                             post.statistics.rss, SumLogWeights(problem));
  return post;
}

long PeakRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void PostOnly(const std::string& wanted) {
  widestrd::ForEachFit("statistics", [&](const widestrd::Problem& p, int start,
                                         const std::vector<size_t>&, const CurveFitProblem& problem,
                                         const std::vector<double>& begin) {
    const std::string& name = p.name;
    if (name != wanted || start != 1) return;
    std::vector<double> result = begin;
    const TrustRegionSummary summary = TrustRegionFit(problem, result, TrustRegionOptions{});
    const double ns = bench::NanosecondsPerUnit(
        1, 3000, [&] { bench::g_sink = PostFit(problem, begin, result, summary).statistics.rss; });
    std::printf("bench=statistics case=%s/post ns=%.0f\n", name.c_str(), ns);
  });
}

void StrdRuns() {
  double log_share = 0;
  int cases = 0;
  double worst = 0;
  std::string worst_case;
  widestrd::ForEachFit(
      "statistics", [&](const widestrd::Problem& p, int start, const std::vector<size_t>&,
                        const CurveFitProblem& problem, const std::vector<double>& begin) {
        const std::string& name = p.name;
        const size_t points = p.x.size();
        std::vector<double> result = begin;
        const TrustRegionSummary summary = TrustRegionFit(problem, result, TrustRegionOptions{});
        const int repeats = points > 100 ? 5 : 20;
        std::vector<double> fit_rounds, post_rounds;
        for (int r = 0; r < kRounds; ++r) {
          auto t0 = std::chrono::steady_clock::now();
          for (int i = 0; i < repeats; ++i) {
            std::vector<double> again = begin;
            TrustRegionFit(problem, again, TrustRegionOptions{});
          }
          auto t1 = std::chrono::steady_clock::now();
          fit_rounds.push_back(Microseconds(t0, t1) / repeats);
          t0 = std::chrono::steady_clock::now();
          for (int i = 0; i < repeats; ++i) {
            const Post post = PostFit(problem, begin, result, summary);
            bench::g_sink = post.statistics.rss + post.diagnostics.condition;
          }
          t1 = std::chrono::steady_clock::now();
          post_rounds.push_back(Microseconds(t0, t1) / repeats);
        }
        const double fit = bench::SpreadOf(fit_rounds).median;
        const double post = bench::SpreadOf(post_rounds).median;
        const double share = post / fit;
        const std::string where = name + "/start" + std::to_string(start);
        log_share += std::log(share);
        ++cases;
        if (share > worst) {
          worst = share;
          worst_case = where;
        }
        std::printf(
            "bench=statistics case=%s points=%zu status=%d fit_us=%.1f post_us=%.2f share=%.4f\n",
            where.c_str(), points, summary.status.number, fit, post, share);
        std::fflush(stdout);
      });
  std::printf(
      "bench=statistics case=strd/summary cases=%d geomean_share=%.4f worst_share=%.4f "
      "worst_case=%s\n",
      cases, cases > 0 ? std::exp(log_share / cases) : 0.0, worst, worst_case.c_str());
  std::fflush(stdout);
}

const char* const kLarge = "A*EXP(-B*X)+C*SIN(D*X)+E";
const double kTruth[] = {5, 0.4, 1.5, 3, 0.5};  // A..E
const double kStart[] = {4, 0.3, 1.2, 3.05, 0.2};

// One size in this process: the statistics alone at the truth first (their
// own peak growth), then the fit and its statistics.
void LargeChild(size_t n) {
  WideFormula formula;
  if (CompileWideFormula(kLarge, formula).number != 0) return;
  const WideFormulaModel model(formula);
  std::vector<double> x(n), y(n);
  uint64_t state = 12345;
  for (size_t i = 0; i < n; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double noise = (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.2;
    x[i] = 10.0 * static_cast<double>(i) / static_cast<double>(n);
    y[i] = kTruth[0] * std::exp(-kTruth[1] * x[i]) + kTruth[2] * std::sin(kTruth[3] * x[i]) +
           kTruth[4] + noise;
  }
  const char* names = "ABCDE";
  std::vector<double> truth(model.CoefficientCount()), begin(model.CoefficientCount());
  for (size_t k = 0; k < 5; ++k) {
    const size_t at = FindCoefficient(formula, std::string(1, names[k])).value_or(0);
    truth[at] = kTruth[k];
    begin[at] = kStart[k];
  }
  const CurveSet set{FitPoints{x, y}, {}};
  const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1)};
  const long baseline = PeakRssKib();
  FitSummary truth_summary;
  truth_summary.status = EngineStatus(fitstatus::kConverged);
  bench::g_sink = PostFit(problem, truth, truth, truth_summary).statistics.rss;
  const long after_post = PeakRssKib();

  const int rounds = n >= 10000000 ? 1 : 3;
  std::vector<double> fit_rounds, post_rounds, post1_rounds;
  TrustRegionSummary summary;
  std::vector<double> result;
  for (int r = 0; r < rounds; ++r) {
    result = begin;
    fit_rounds.push_back(
        bench::MillisecondsOf([&] { summary = TrustRegionFit(problem, result, {}); }));
    post_rounds.push_back(bench::MillisecondsOf(
        [&] { bench::g_sink = PostFit(problem, begin, result, summary).statistics.rss; }));
    post1_rounds.push_back(bench::MillisecondsOf(
        [&] { bench::g_sink = PostFit(problem, begin, result, summary, 1).statistics.rss; }));
  }
  const double fit = bench::SpreadOf(fit_rounds).median;
  const double post = bench::SpreadOf(post_rounds).median;
  const double post1 = bench::SpreadOf(post1_rounds).median;
  std::printf(
      "bench=statistics case=large/n%zu status=%d iterations=%d fit_ms=%.1f post_ms=%.2f "
      "share=%.4f post_one_thread_ms=%.2f post_bytes_per_point=%.1f peak_rss_kib=%ld "
      "baseline_rss_kib=%ld\n",
      n, summary.status.number, summary.passes, fit, post, post / fit, post1,
      static_cast<double>(after_post - baseline) * 1024 / static_cast<double>(n), PeakRssKib(),
      baseline);
  std::fflush(stdout);
}

void LargeRuns(const char* self) {
  for (const char* n : {"10000", "100000", "1000000", "10000000"}) {
    const std::string command = std::string(self) + " large-child " + n;
    if (std::system(command.c_str()) != 0)
      std::printf("bench=statistics case=large/n%s error=child\n", n);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "large-child") {
    LargeChild(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10000);
    return 0;
  }
  if (what == "post") {
    PostOnly(argc > 2 ? argv[2] : "DanWood");
    return 0;
  }
  if (what.empty() || what == "strd") StrdRuns();
  if (what.empty() || what == "large") LargeRuns(argv[0]);
  return 0;
}
