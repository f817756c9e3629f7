#include "fit/trust_region/MultiStart.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <system_error>
#include <thread>

#include "fit/CountingCurveModel.h"

namespace korvelan {
namespace {

// [0, 1) from the 53 high bits of the generator's output.
double Unit(std::mt19937_64& generator) {
  return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

// A permutation of 0..n-1 by Fisher-Yates on the generator's output (its own
// reduction, so that the sequence is the same on every library).
std::vector<int> Permutation(int n, std::mt19937_64& generator) {
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  for (int i = n - 1; i > 0; --i) {
    const auto j = static_cast<size_t>(generator() % static_cast<uint64_t>(i + 1));
    std::swap(order[static_cast<size_t>(i)], order[j]);
  }
  return order;
}

// Where u in [0, 1) lands for one parameter: uniform or log-uniform between
// two ends.
struct Range {
  double low = 0, high = 0;
  bool logarithmic = false;  // low and high of one sign, neither 0
  double At(double u) const {
    if (!logarithmic) return low + u * (high - low);
    const double sign = low < 0 ? -1 : 1;
    const double a = std::log(std::fabs(low)), b = std::log(std::fabs(high));
    return sign * std::exp(a + u * (b - a));
  }
};

bool SameSign(double a, double b) {
  return (a > 0 && b > 0) || (a < 0 && b < 0);
}

Range RangeOf(double s, const Bound* bound) {
  const bool has_low = bound != nullptr && bound->lower.has_value() && std::isfinite(*bound->lower);
  const bool has_high =
      bound != nullptr && bound->upper.has_value() && std::isfinite(*bound->upper);
  if (has_low && has_high) return {*bound->lower, *bound->upper, false};
  // A factor 10 either side of s, keeping its sign.
  Range free = s == 0  ? Range{-1, 1, false}
               : s > 0 ? Range{s / 10, s * 10, true}
                       : Range{s * 10, s / 10, true};
  if (has_low) {
    const double low = *bound->lower;
    const double high = free.high > low ? free.high : low + std::max(1.0, std::fabs(low));
    return {low, high, SameSign(low, high)};
  }
  if (has_high) {
    const double high = *bound->upper;
    const double low = free.low < high ? free.low : high - std::max(1.0, std::fabs(high));
    return {low, high, SameSign(low, high)};
  }
  return free;
}

struct StartFit {
  std::vector<double> parameters;
  TrustRegionSummary summary;
  FitStatistics statistics;
  FitDiagnostics diagnostics;
  double rss = std::numeric_limits<double>::infinity();
  int evaluations = 0;
};

StartFit FitFrom(const CurveFitProblem& problem, const std::vector<double>& start,
                 const TrustRegionOptions& options, std::span<const std::string> names) {
  const CountingCurveModel counting(problem.model);
  const CurveFitProblem counted{counting, problem.sets, problem.fixed, problem.bounds,
                                problem.absolute_sigma};
  StartFit fit;
  fit.parameters = start;
  fit.summary = TrustRegionFit(counted, fit.parameters, options);
  size_t points = 0;
  for (const CurveSet& set : problem.sets) points += set.points.x.size();
  fit.statistics = ComputeCurveStatistics(problem, fit.parameters, names);
  fit.evaluations = counting.Evaluations(points);
  fit.diagnostics = DiagnoseFit(
      {problem, start, fit.parameters, fit.summary, fit.statistics, names, fit.evaluations});
  if (IsUsable(fit.summary.status) && fit.statistics.has_rss && std::isfinite(fit.statistics.rss))
    fit.rss = fit.statistics.rss;
  return fit;
}

constexpr size_t kStartsPerThread = 4;

bool SameMinimum(double rss, double best) {
  return rss <= best + kSameMinimum * std::fabs(best);
}

}  // namespace

std::vector<std::vector<double>> DrawStarts(const CurveFitProblem& problem,
                                            std::span<const double> start, int count,
                                            uint64_t seed) {
  std::vector<std::vector<double>> starts(static_cast<size_t>(std::max(count, 0)) + 1,
                                          std::vector<double>(start.begin(), start.end()));
  if (count <= 0) return starts;
  std::mt19937_64 generator(seed);
  for (size_t parameter : AdjustedParameters(problem, start.size())) {
    // Bounds of the wrong length are the engine's to refuse; drawn without.
    const bool bounded = parameter < problem.bounds.size();
    const Range range = RangeOf(start[parameter], bounded ? &problem.bounds[parameter] : nullptr);
    const std::vector<int> strata = Permutation(count, generator);
    for (int i = 0; i < count; ++i) {
      const double u = (strata[static_cast<size_t>(i)] + Unit(generator)) / count;
      starts[static_cast<size_t>(i) + 1][parameter] = range.At(u);
    }
  }
  return starts;
}

MultiStartResult MultiStartFit(const CurveFitProblem& problem, std::vector<double>& parameters,
                               const MultiStartOptions& options,
                               std::span<const std::string> names) {
  const std::vector<std::vector<double>> starts =
      DrawStarts(problem, parameters, options.starts, options.seed);
  TrustRegionOptions one_thread = options.fit;
  one_thread.threads = 1;
  std::vector<StartFit> fits(starts.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i = next++; i < starts.size(); i = next++)
      fits[i] = FitFrom(problem, starts[i], one_thread, names);
  };
  const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
  // A thread costs about as much to start as a small fit: each takes a few
  // starts at least.
  const size_t threads = std::min(
      (starts.size() + kStartsPerThread - 1) / kStartsPerThread,
      static_cast<size_t>(options.threads > 0 ? static_cast<unsigned>(options.threads) : cores));
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) {
    // A thread the system refuses leaves its starts to the others.
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& thread : pool) thread.join();

  // In start order: the first of the lowest wins a tie.
  MultiStartResult result;
  result.starts = static_cast<int>(starts.size());
  int evaluations = 0;
  bool any_converged = false;
  for (const StartFit& fit : fits) {
    evaluations += fit.evaluations;
    if (fit.diagnostics.verdict == FitVerdict::kConverged) {
      ++result.starts_converged;
      any_converged = true;
    }
  }
  const auto counts = [&](const StartFit& fit) {
    return !any_converged || fit.diagnostics.verdict == FitVerdict::kConverged;
  };
  size_t best = 0;
  bool found = false;
  for (size_t i = 0; i < fits.size(); ++i)
    if (counts(fits[i]) && (!found || fits[i].rss < fits[best].rss)) {
      best = i;
      found = true;
    }
  for (const StartFit& fit : fits)
    if (counts(fit) && std::isfinite(fit.rss) && SameMinimum(fit.rss, fits[best].rss))
      ++result.starts_at_best;
  StartFit& chosen = fits[best];
  result.best_start = best;
  result.rss = chosen.rss;
  result.summary = chosen.summary;
  result.statistics = std::move(chosen.statistics);
  result.diagnostics = std::move(chosen.diagnostics);
  result.diagnostics.evaluations = evaluations;
  result.diagnostics.notes.push_back(
      std::to_string(result.starts) + " départs, " + std::to_string(result.starts_converged) +
      " convergés, " + std::to_string(result.starts_at_best) + " au meilleur minimum");
  if (IsUsable(chosen.summary.status)) parameters = std::move(chosen.parameters);
  result.parameters = parameters;
  return result;
}

}  // namespace korvelan
