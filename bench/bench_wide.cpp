// The trust-region engine on the wide form of the formula language.
//
// 1. The 26 NIST StRD problems (all but Nelson) with NIST's own names
//    b1..b9, from both starts:
//      bench=wide_strd case=NAME/startK/tr status= iterations= lre= us= us_min= us_max=
//    lre: the certified digits of the worst coefficient (capped at 11), us:
//    one fit (median of the rounds). Then scipy's curve_fit (its defaults)
//    and least_squares(method='trf') (its defaults, and run to double
//    precision) on the same files, by bench/peers/scipy_wide_strd.py with
//    Debian's /usr/bin/python3:
//      bench=wide_strd case=NAME/startK/curve_fit|trf|trf_tight status= lre= us=
//    and one summary line per method:
//      bench=wide_strd case=summary/METHOD below6= worst= worst_case=
// 2. Two Gaussians on a curved line (9 coefficients) on 10^5 points, each fit
//    in a process of its own for its peak memory:
//      bench=wide_gauss9 case=tr|tr_hand/threadsT status= iterations= ms= ms_min= ms_max=
//            peak_rss_kib= baseline_rss_kib=
//    (tr: the wide formula; tr_hand: the same F written in C++, the engine's
//    own share; threads0: every core)
//    and scipy's least_squares(trf) and curve_fit on the same points:
//      bench=wide_gauss9 case=scipy/METHOD ms= peak_rss_kib= baseline_rss_kib=
//
// 3. Errors in x on 10^3, 10^4 and 10^5 points (one shift per point,
//    eliminated by the Schur complement: the time grows as the points do):
//      bench=wide_odr case=nN status= iterations= ms= ms_min= ms_max= us_per_point=
//
//   bench_wide [strd|gauss9|odr]   (all by default)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "WideStrdFits.h"
#include "fit/WideFormulaModel.h"
#include "fit/trust_region/OrthogonalDistanceFit.h"
#include "fit/trust_region/TrustRegionFit.h"
#include "formula/WideFormula.h"

namespace {

using namespace korvelan;

constexpr int kRounds = 9;
const char* const kPython = "/usr/bin/python3";

std::string PeerScript(const char* name) {
  return std::string(KORVELAN_TEST_DATA_DIR) + "/../../bench/peers/" + name;
}

// The lines a command prints, echoed.
std::vector<std::string> Echo(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::fputs(buffer, stdout);
    lines.emplace_back(buffer);
  }
  pclose(pipe);
  std::fflush(stdout);
  return lines;
}

struct Worst {
  int below6 = 0;
  double worst = 11;
  std::string where;
  void Add(double lre, const std::string& where_) {
    if (lre < 6) ++below6;
    if (lre < worst) {
      worst = lre;
      where = where_;
    }
  }
};

void StrdRuns() {
  Worst summary;
  widestrd::ForEachFit(
      "wide_strd", [&](const widestrd::Problem& p, int start, const std::vector<size_t>& index,
                       const CurveFitProblem& problem, const std::vector<double>& begin) {
        const std::string& name = p.name;
        std::vector<double> result = begin;
        const TrustRegionSummary s = TrustRegionFit(problem, result, TrustRegionOptions{});
        double lre = 11;
        for (size_t k = 0; k < p.parameters.size(); ++k)
          lre = std::min(lre, IsUsable(s.status) ? widestrd::LogRelativeError(
                                                       result[index[k]], p.parameters[k].certified)
                                                 : 0.0);
        std::vector<double> rounds;
        const int repeats = p.x.size() > 100 ? 5 : 20;
        for (int r = 0; r < kRounds; ++r) {
          const auto t0 = std::chrono::steady_clock::now();
          for (int i = 0; i < repeats; ++i) {
            std::vector<double> again = begin;
            TrustRegionFit(problem, again, TrustRegionOptions{});
          }
          const auto t1 = std::chrono::steady_clock::now();
          rounds.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / repeats);
        }
        const bench::Spread t = bench::SpreadOf(rounds);
        const std::string where = name + "/start" + std::to_string(start);
        summary.Add(lre, where);
        std::printf(
            "bench=wide_strd case=%s/tr status=%d iterations=%d lre=%.2f us=%.1f us_min=%.1f "
            "us_max=%.1f\n",
            where.c_str(), s.status.number, s.passes, lre, t.median, t.min, t.max);
        std::fflush(stdout);
      });
  std::printf("bench=wide_strd case=summary/tr below6=%d worst=%.2f worst_case=%s\n",
              summary.below6, summary.worst, summary.where.c_str());
  std::fflush(stdout);
  Echo(std::string(kPython) + " " + PeerScript("scipy_wide_strd.py") + " strd " +
       widestrd::DataDir());
}

// Two Gaussians on a curved line, the noise deterministic (the peer draws the
// same): x over [0, 10].
const char* const kGauss9 = "a1*EXP(-0.5*((X-m1)/s1)**2)+a2*EXP(-0.5*((X-m2)/s2)**2)+k*X+c+q*X**2";
const std::map<std::string, double> kGauss9Truth = {{"a1", 5},  {"m1", 3},   {"s1", 0.6},
                                                    {"a2", 3},  {"m2", 6.5}, {"s2", 0.9},
                                                    {"k", 0.3}, {"c", 1},    {"q", -0.01}};
const std::map<std::string, double> kGauss9Start = {{"a1", 4},   {"m1", 2.7}, {"s1", 0.8},
                                                    {"a2", 2.5}, {"m2", 6.8}, {"s2", 0.7},
                                                    {"k", 0},    {"c", 0},    {"q", 0}};
constexpr size_t kGauss9Points = 100000;

void Gauss9Points(const WideFormula& formula, std::vector<double>& x, std::vector<double>& y) {
  std::vector<double> truth(formula.CoefficientCount());
  for (const auto& [name, v] : kGauss9Truth) truth[*FindCoefficient(formula, name)] = v;
  uint64_t state = 12345;
  x.resize(kGauss9Points);
  y.resize(kGauss9Points);
  for (size_t i = 0; i < kGauss9Points; ++i) {
    x[i] = 10.0 * static_cast<double>(i) / static_cast<double>(kGauss9Points - 1);
    double f = 0;
    EvaluateWide(formula, x[i], truth, f);
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double noise = (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.1;
    y[i] = f + noise;
  }
}

// The same F written by hand (coefficients in kGauss9Truth's order of the
// formula's names), to tell the engine's own time from the formula's.
class HandGauss9 : public CurveModel {
 public:
  explicit HandGauss9(const WideFormula& formula) {
    for (const char* name : {"a1", "m1", "s1", "a2", "m2", "s2", "k", "c", "q"})
      at_.push_back(*FindCoefficient(formula, name));
  }
  size_t CoefficientCount() const override { return at_.size(); }
  size_t Evaluate(std::span<const double> xs, std::span<const double> p, std::span<double> values,
                  std::span<const size_t> columns, std::span<double> jacobian,
                  int16_t& error) const override {
    error = 0;
    double b[9], g[9];
    for (size_t j = 0; j < 9; ++j) b[j] = p[at_[j]];
    const size_t n = xs.size();
    for (size_t i = 0; i < n; ++i) {
      const double x = xs[i];
      double f = b[6] * x + b[7] + b[8] * x * x;
      g[6] = x, g[7] = 1, g[8] = x * x;
      for (int peak = 0; peak < 2; ++peak) {
        const double a = b[3 * peak], m = b[3 * peak + 1], s = b[3 * peak + 2];
        const double z = (x - m) / s, e = std::exp(-0.5 * z * z);
        f += a * e;
        g[3 * peak] = e, g[3 * peak + 1] = a * e * z / s, g[3 * peak + 2] = a * e * z * z / s;
      }
      values[i] = f;
      for (size_t c = 0; c < columns.size(); ++c) {
        size_t j = 0;
        while (at_[j] != columns[c]) ++j;
        jacobian[c * n + i] = g[j];
      }
    }
    return n;
  }

 private:
  std::vector<size_t> at_;
};

long PeakKib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// One fit in this process (of the formula, or of the hand-written F), its
// figures printed.
void Gauss9Fit(int threads, bool hand) {
  WideFormula formula;
  if (CompileWideFormula(kGauss9, formula).number != 0) return;
  const long baseline = PeakKib();
  std::vector<double> x, y;
  Gauss9Points(formula, x, y);
  const WideFormulaModel wide(formula);
  const HandGauss9 written(formula);
  const CurveModel& model = hand ? static_cast<const CurveModel&>(written) : wide;
  const CurveSet set{FitPoints{x, y}, {}};
  const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1)};
  std::vector<double> begin(formula.CoefficientCount());
  for (const auto& [name, v] : kGauss9Start) begin[*FindCoefficient(formula, name)] = v;
  TrustRegionOptions options;
  options.threads = threads;
  TrustRegionSummary s;
  std::vector<double> rounds;
  for (int r = 0; r < 3; ++r) {
    std::vector<double> p = begin;
    rounds.push_back(bench::MillisecondsOf([&] { s = TrustRegionFit(problem, p, options); }));
  }
  const bench::Spread t = bench::SpreadOf(rounds);
  std::printf(
      "bench=wide_gauss9 case=%s/threads%d status=%d iterations=%d ms=%.1f ms_min=%.1f "
      "ms_max=%.1f peak_rss_kib=%ld baseline_rss_kib=%ld\n",
      hand ? "tr_hand" : "tr", threads, s.status.number, s.passes, t.median, t.min, t.max,
      PeakKib(), baseline);
  std::fflush(stdout);
}

void Gauss9Runs(const char* self) {
  for (const char* kind : {"formula", "hand"})
    for (int threads : {1, 0})
      Echo(std::string(self) + " gauss9-child " + std::to_string(threads) + " " + kind);
  for (const char* method : {"least_squares_trf_jac", "curve_fit"})
    Echo(std::string(kPython) + " " + PeerScript("scipy_wide_strd.py") + " gauss9 " + method);
}

// Errors in x on n points of y = b0 exp(b1 x) + b2 (the wide formula), x and
// y both noisy: the time of one fit, which must grow as n does, not faster.
void OdrRuns() {
  WideFormula formula;
  if (CompileWideFormula("b0*EXP(b1*X)+b2", formula).number != 0) return;
  const WideFormulaModel model(formula);
  for (size_t n : {size_t{1000}, size_t{10000}, size_t{100000}}) {
    std::vector<double> x(n), y(n), sx(n, 0.02), sy(n, 0.05);
    uint64_t state = 777;
    auto noise = [&](double amplitude) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 2 * amplitude;
    };
    for (size_t i = 0; i < n; ++i) {
      const double t = 4.0 * static_cast<double>(i) / static_cast<double>(n);
      x[i] = t + noise(0.02);
      y[i] = 2 * std::exp(0.5 * t) + 1 + noise(0.05);
    }
    const CurveSet set{FitPoints{x, y, sy}, {}};
    const OrthogonalDistanceProblem problem{{model, std::span<const CurveSet>(&set, 1)}, sx};
    OrthogonalDistanceSummary s;
    std::vector<double> rounds;
    for (int r = 0; r < 3; ++r) {
      std::vector<double> p = {1.5, 0.3, 0.5};
      rounds.push_back(bench::MillisecondsOf(
          [&] { s = OrthogonalDistanceFit(problem, p, TrustRegionOptions{}); }));
    }
    const bench::Spread t = bench::SpreadOf(rounds);
    std::printf(
        "bench=wide_odr case=n%zu status=%d iterations=%d ms=%.1f ms_min=%.1f ms_max=%.1f "
        "us_per_point=%.2f\n",
        n, s.status.number, s.passes, t.median, t.min, t.max,
        t.median * 1000 / static_cast<double>(n));
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "gauss9-child") {
    Gauss9Fit(argc > 2 ? std::atoi(argv[2]) : 0, argc > 3 && std::string(argv[3]) == "hand");
    return 0;
  }
  if (what.empty() || what == "strd") StrdRuns();
  if (what.empty() || what == "gauss9") Gauss9Runs(argv[0]);
  if (what.empty() || what == "odr") OdrRuns();
  return 0;
}
