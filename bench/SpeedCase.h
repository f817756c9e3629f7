#pragma once
// The lines of bench=speed for one NIST problem, one start and one tool:
//   bench=speed case=NAME/startK tool=TOOL status= us= us_min= us_max= iterations= lre=
// us: one fit, the median of the rounds; lre: the certified digits of the
// worst coefficient (0 for a failed fit). bench_speed and the compiled peers
// of bench/peers/ print the same lines, timed the same way.

#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchStats.h"
#include "WideStrd.h"

namespace korvelan::bench {

struct SpeedRun {
  bool ok = false;
  int iterations = 0;
  double lre = 0;
};

inline constexpr int kSpeedRounds = 9;

// One fit's microseconds, the median of the rounds, each round enough fits
// for the clock on the small problems (`scale` times more for a step
// shorter than a fit).
template <typename Fit>
Spread TimedFits(const widestrd::Problem& p, Fit&& fit, int scale = 1) {
  const int repeats = (p.x.size() > 100 ? 5 : 20) * scale;
  std::vector<double> rounds;
  for (int r = 0; r < kSpeedRounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) fit();
    const auto t1 = std::chrono::steady_clock::now();
    rounds.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / repeats);
  }
  return SpreadOf(rounds);
}

inline void PrintSpeed(const widestrd::Problem& p, int start, const char* tool, const SpeedRun& run,
                       const Spread& t) {
  std::printf(
      "bench=speed case=%s/start%d tool=%s status=%s us=%.2f us_min=%.2f us_max=%.2f "
      "iterations=%d lre=%.2f\n",
      p.name.c_str(), start, tool, run.ok ? "ok" : "failed", t.median, t.min, t.max, run.iterations,
      run.lre);
  std::fflush(stdout);
}

// Calls of an evaluation per round, against one fit's.
inline constexpr int kEvaluationScale = 50;

// One evaluation of F over all the points at the start, with its Jacobian
// (us) and alone (value_us), as an iteration of the fit asks for them:
//   bench=speed case=NAME/startK tool=TOOL us= us_min= us_max= value_us=
template <typename WithJacobian, typename ValueOnly>
void PrintEvaluation(const widestrd::Problem& p, int start, const char* tool,
                     WithJacobian&& with_jacobian, ValueOnly&& value_only) {
  const Spread j = TimedFits(p, with_jacobian, kEvaluationScale);
  const Spread v = TimedFits(p, value_only, kEvaluationScale);
  std::printf("bench=speed case=%s/start%d tool=%s us=%.3f us_min=%.3f us_max=%.3f value_us=%.3f\n",
              p.name.c_str(), start, tool, j.median, j.min, j.max, v.median);
  std::fflush(stdout);
}

}  // namespace korvelan::bench
