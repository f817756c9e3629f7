#pragma once
// Many starts for the trust-region engine: N starts drawn around the given
// one (a Latin hypercube inside the bounds; without bounds log-uniform within
// a factor 10 of each start value), each fitted, all over the cores, and the
// best kept: the lowest sum of squares among the fits whose verdict is
// converged (fit/FitDiagnostics.h), or if none is, the lowest among all with
// its own verdict. The draws come from std::mt19937_64, whose sequence the
// standard fixes, mapped to [0, 1) by our own arithmetic; the fits are kept
// in start order and reduced in that order, and each runs on one thread: the
// result depends on the problem, the options and the seed, never on the
// threads or their timing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fit/CurveFitProblem.h"
#include "fit/FitDiagnostics.h"
#include "fit/FitStatistics.h"
#include "fit/trust_region/TrustRegionFit.h"

namespace korvelan {

struct MultiStartOptions {
  int starts = 32;  // drawn starts, besides the given one
  uint64_t seed = 0;
  int threads = 0;         // fits run at once; 0 means every core
  TrustRegionOptions fit;  // each fit's (its own threads are set to 1)
};

// Within this relative difference of the best sum of squares, a fit counts
// as having reached it.
inline constexpr double kSameMinimum = 1e-6;

struct MultiStartResult {
  std::vector<double> parameters;  // of the best fit
  TrustRegionSummary summary;
  FitStatistics statistics;
  FitDiagnostics diagnostics;  // evaluations: over every start
  double rss = 0;
  size_t best_start = 0;  // 0: the given start
  int starts = 0;         // N + 1
  int starts_converged = 0;
  int starts_at_best = 0;  // converged (or, if none is, any) within kSameMinimum of the best
};

// The starts: `start` first, then `count` drawn ones. Only the adjusted
// parameters move; on a parameter bounded on both sides the draw is uniform
// over the bounds (one stratum per start); without bounds it is log-uniform
// in [s/10, 10 s] keeping the sign of s (uniform in [-1, 1] for s = 0); with
// one bound, from the bound to a factor 10 beyond s on the open side
// (log-uniform when both ends have one sign, uniform across 0).
std::vector<std::vector<double>> DrawStarts(const CurveFitProblem& problem,
                                            std::span<const double> start, int count,
                                            uint64_t seed);

// Fits from every start of DrawStarts(problem, parameters, options.starts,
// options.seed) and puts the best into `parameters`. `names` name the
// parameters in the diagnostics.
MultiStartResult MultiStartFit(const CurveFitProblem& problem, std::vector<double>& parameters,
                               const MultiStartOptions& options,
                               std::span<const std::string> names = {});

}  // namespace korvelan
