// Many starts against one: 20 seeded random problems of seven families
// (bench/RandomProblems.h), each started 10x off its true values, fitted by
// tr from that start, by tr with 32 drawn starts, and by tr with 1000
// (which, with the peers, sets the global minimum: the lowest sum of squares
// any of them finds); scipy's curve_fit and lmfit from the one start, in the
// same run (bench/peers/scipy_multistart.py with Debian's Python). A method
// reaches the global minimum within 1e-6 relative.
//
// Lines: bench=multistart case=NAME key=value ..., then case=summary with
// how many problems each method reached and the times (sums over the
// problems of medians of 5 rounds) of 32 starts on every core against 32
// single fits one after another.
//
//   bench_multistart [--problems 20] [--seed 1] [--starts 32] [--global 1000] [--points 40]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchStats.h"
#include "RandomProblems.h"
#include "fit/FitStatistics.h"
#include "fit/trust_region/MultiStart.h"

namespace {

using namespace korvelan;
using korvelan::bench::RandomProblem;

constexpr int kRounds = 5;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct PeerFigures {
  double scipy = std::numeric_limits<double>::infinity();
  double lmfit = std::numeric_limits<double>::infinity();
  double scipy_seconds = 0, lmfit_seconds = 0;
};

std::vector<PeerFigures> RunPeers(const std::vector<RandomProblem>& problems) {
  const std::string path = "/tmp/bench_multistart_problems." + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(path);
    out.precision(17);
    for (const RandomProblem& p : problems) {
      out << bench::FamilyName(p.family) << ' ' << p.start.size() << ' ' << p.x.size();
      for (const auto* v : {&p.start, &p.x, &p.y})
        for (double d : *v) out << ' ' << d;
      out << '\n';
    }
  }
  std::vector<PeerFigures> figures(problems.size());
  const std::string command = std::string("/usr/bin/python3 ") + KORVELAN_TEST_DATA_DIR +
                              "/../../bench/peers/scipy_multistart.py " + path;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe != nullptr) {
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      std::istringstream words(line);
      size_t index = 0;
      PeerFigures f;
      std::string scipy, lmfit;
      if (words >> index >> scipy >> lmfit >> f.scipy_seconds >> f.lmfit_seconds &&
          index < figures.size()) {
        f.scipy = std::strtod(scipy.c_str(), nullptr);
        f.lmfit = std::strtod(lmfit.c_str(), nullptr);
        figures[index] = f;
      }
    }
    pclose(pipe);
  }
  std::remove(path.c_str());
  return figures;
}

// 32 single fits one after another from the same draws, each as a user
// would run it: the fit and its statistics.
double SequentialSeconds(const CurveFitProblem& problem, const std::vector<double>& start,
                         int starts, uint64_t seed) {
  const auto draws = DrawStarts(problem, start, starts, seed);
  TrustRegionOptions options;
  options.threads = 1;
  const auto t0 = std::chrono::steady_clock::now();
  for (size_t i = 1; i < draws.size(); ++i) {
    std::vector<double> p = draws[i];
    TrustRegionFit(problem, p, options);
    ComputeCurveStatistics(problem, p);
  }
  return Seconds(t0);
}

bool Reached(double rss, double best) {
  return std::isfinite(rss) && rss <= best + kSameMinimum * std::fabs(best);
}

int Argument(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = Argument(argc, argv, "--problems", 20);
  const auto seed = static_cast<uint64_t>(Argument(argc, argv, "--seed", 1));
  const int starts = Argument(argc, argv, "--starts", 32);
  const int global_starts = Argument(argc, argv, "--global", 1000);
  const int points = Argument(argc, argv, "--points", 40);
  const std::vector<RandomProblem> problems = bench::RandomProblems(count, seed, points);
  const std::vector<PeerFigures> peers = RunPeers(problems);

  int reached_tr1 = 0, reached_many = 0, reached_scipy = 0, reached_lmfit = 0, same_bits = 0;
  double many_seconds = 0, sequential_seconds = 0;
  for (size_t i = 0; i < problems.size(); ++i) {
    const RandomProblem& rp = problems[i];
    const bench::FamilyModel model(rp.family);
    const std::vector<CurveSet> sets = {CurveSet{FitPoints{rp.x, rp.y}, {}}};
    const CurveFitProblem problem{model, sets};

    MultiStartOptions one;
    one.starts = 0;
    std::vector<double> p1 = rp.start;
    const MultiStartResult tr1 = MultiStartFit(problem, p1, one);

    MultiStartOptions many;
    many.starts = starts;
    std::vector<double> pm;
    MultiStartResult tr_many;
    // Medians of a few rounds each: the machine is shared.
    std::vector<double> many_rounds, sequential_rounds;
    for (int round = 0; round < kRounds; ++round) {
      pm = rp.start;
      const auto t0 = std::chrono::steady_clock::now();
      tr_many = MultiStartFit(problem, pm, many);
      many_rounds.push_back(Seconds(t0));
      sequential_rounds.push_back(SequentialSeconds(problem, rp.start, starts, many.seed));
    }
    const double seconds = bench::SpreadOf(many_rounds).median;
    const double sequential = bench::SpreadOf(sequential_rounds).median;
    many_seconds += seconds;
    sequential_seconds += sequential;

    MultiStartOptions serial = many;
    serial.threads = 1;
    std::vector<double> ps = rp.start;
    const MultiStartResult tr_serial = MultiStartFit(problem, ps, serial);
    const bool bits = std::memcmp(ps.data(), pm.data(), ps.size() * sizeof(double)) == 0;
    same_bits += bits ? 1 : 0;

    MultiStartOptions wide;
    wide.starts = global_starts;
    std::vector<double> pg = rp.start;
    const MultiStartResult tr_global = MultiStartFit(problem, pg, wide);

    double best = std::numeric_limits<double>::infinity();
    for (double rss : {tr1.rss, tr_many.rss, tr_global.rss, peers[i].scipy, peers[i].lmfit})
      if (std::isfinite(rss)) best = std::min(best, rss);
    const bool r1 = Reached(tr1.rss, best), rm = Reached(tr_many.rss, best);
    const bool rs = Reached(peers[i].scipy, best), rl = Reached(peers[i].lmfit, best);
    reached_tr1 += r1;
    reached_many += rm;
    reached_scipy += rs;
    reached_lmfit += rl;
    std::printf(
        "bench=multistart case=%s-%zu global_rss=%.9g tr1_rss=%.9g tr1_verdict=%s tr1=%d "
        "tr%d_rss=%.9g tr%d_verdict=%s tr%d=%d starts_converged=%d starts_at_best=%d "
        "scipy_rss=%.9g scipy=%d lmfit_rss=%.9g lmfit=%d tr%d_s=%.4f sequential%d_s=%.4f "
        "same_bits_1_thread=%d\n",
        bench::FamilyName(rp.family), i, best, tr1.rss, VerdictName(tr1.diagnostics.verdict), r1,
        starts, tr_many.rss, starts, VerdictName(tr_many.diagnostics.verdict), starts, rm,
        tr_many.starts_converged, tr_many.starts_at_best, peers[i].scipy, rs, peers[i].lmfit, rl,
        starts, seconds, starts, sequential, bits);
    std::fflush(stdout);
  }
  std::printf(
      "bench=multistart case=summary problems=%zu points=%d tr1_reached=%d tr%d_reached=%d "
      "scipy_reached=%d lmfit_reached=%d tr%d_s=%.4f sequential%d_s=%.4f same_bits=%d\n",
      problems.size(), points, reached_tr1, starts, reached_many, reached_scipy, reached_lmfit,
      starts, many_seconds, starts, sequential_seconds, same_bits);
  return 0;
}
