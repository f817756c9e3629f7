// The batch fit: accuracy (certified digits of the worst coefficient, LRE,
// capped at 11) on the NIST StRD problems in the repository from both
// starts for tr, lm and mc; the time of one fit in the process (as the batch
// command runs it: engine and statistics); and how tr's time grows from 1e3
// to 1e6 points, on one thread and on every core. With a program path as
// argument (korvelan), also the time of whole `korvelan fit` processes, and
// of `gnuplot` fit processes when gnuplot is on the PATH.
//
// Lines: bench=batch_strd|batch_time|batch_scaling|batch_process case=... key=value ...
// Times are medians of 9 rounds with their min and max.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BenchStats.h"
#include "batch/BatchFit.h"
#include "batch/BatchFormula.h"
#include "fit/CompiledFormulaModel.h"
#include "fit/FitStatistics.h"
#include "fit/ProgramFormulaCurve.h"
#include "fit/trust_region/BlockFit.h"
#include "formula/CompiledFormula.h"
#include "support/StrdProblems.h"

namespace {

using namespace korvelan;
using namespace korvelan::batch;

constexpr int kRounds = 9;

using Timing = bench::Spread;

// Each round runs `work` `repeats` times; the time of one run, in µs.
Timing Time(const std::function<void()>& work, int repeats) {
  std::vector<double> rounds;
  for (int r = 0; r < kRounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) work();
    const auto t1 = std::chrono::steady_clock::now();
    rounds.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / repeats);
  }
  return bench::SpreadOf(rounds);
}

// The engines' block of a setup, which numbers the letters 1..6.
CoefficientBlock BlockOf(const CoefficientSetup& setup) {
  CoefficientBlock c{};
  std::copy_n(setup.value.begin() + 1, c.size(), c.begin());
  return c;
}

const char* kMethods[] = {"tr", "lm", "mc"};
Method MethodOf(int i) {
  return i == 0   ? Method::kTrustRegion
         : i == 1 ? Method::kLevenbergMarquardt
                  : Method::kLeastSquares;
}

void StrdRuns() {
  for (const std::string& name : strd::ProblemNames()) {
    strd::Problem p;
    if (!strd::LoadProblem(strd::ProblemPath(name), p)) {
      std::printf("bench=batch_strd case=%s error=unreadable\n", name.c_str());
      continue;
    }
    BatchData data;
    data.x = p.x;
    data.y = p.y;
    for (int start = 1; start <= 2; ++start) {
      for (int mi = 0; mi < 3; ++mi) {
        CoefficientSetup setup;
        if (CompileBatchFormula(p.formula, false, setup).failed()) continue;
        const CoefficientBlock s = strd::StartBlock(p, start);
        // The setup numbers the letters 1..6.
        std::copy_n(s.begin(), setup.count, setup.value.begin() + 1);
        FitOptions options;
        options.method = MethodOf(mi);
        for (int k = 1; k <= setup.count; ++k)
          options.start.push_back({{LetterName(k)}, setup.value[static_cast<size_t>(k)]});
        WideFormula wide;
        if (CompileWideFormula(p.formula, wide).number != 0) continue;
        const std::vector<BatchData> sets{data};
        const FitInput input{&sets, &wide, false};
        FitOutcome outcome;
        RunBatchFit(options, input, outcome);
        const double lre = strd::WorstLogRelativeError(p, BlockOf(outcome.program));
        const Timing t = Time(
            [&] {
              FitOutcome o;
              RunBatchFit(options, input, o);
            },
            mi == 0 ? 50 : 5);
        if (mi == 0) {
          // The engine alone, without the statistics.
          const CompiledFormulaModel model(TheCompiledFormula());
          const ProgramFormulaCurve curve(TheCompiledFormula(), static_cast<size_t>(setup.count));
          const FitProblem problem{model, FitPoints{data.x, data.y},
                                   AdjustedFromFixed(setup.fixed, setup.count)};
          const Timing e = Time(
              [&] {
                CoefficientBlock c = BlockOf(setup);
                TrustRegionFitOfBlock(curve, problem.points, problem.adjusted, {}, c,
                                      TrustRegionOptions{});
              },
              50);
          const Timing f = Time(
              [&] { ComputeFitStatistics(problem, BlockOf(outcome.program), setup.count, 0); }, 50);
          std::printf(
              "bench=batch_parts case=%s/start%d engine_us_median=%.1f figures_us_median=%.1f\n",
              name.c_str(), start, e.median, f.median);
        }
        std::printf(
            "bench=batch_strd case=%s/start%d/%s status=%d iterations=%d lre=%.2f "
            "fit_us_median=%.1f fit_us_min=%.1f fit_us_max=%.1f\n",
            name.c_str(), start, kMethods[mi], outcome.summary.status.number,
            outcome.summary.passes, lre, t.median, t.min, t.max);
      }
    }
  }
}

// y = 2 exp(0.3 x) + a small deterministic wobble, x spread over [0, 8].
void Synthetic(size_t n, std::vector<double>& x, std::vector<double>& y) {
  x.resize(n);
  y.resize(n);
  uint64_t state = 12345;
  for (size_t i = 0; i < n; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double noise = (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.02;
    x[i] = 8.0 * static_cast<double>(i) / static_cast<double>(n);
    y[i] = 2 * std::exp(0.3 * x[i]) + noise;
  }
}

void ScalingRuns() {
  CoefficientSetup setup;
  if (CompileBatchFormula("A*EXP(B*X)", false, setup).failed()) return;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (size_t n : {size_t{1000}, size_t{10000}, size_t{100000}, size_t{1000000}}) {
    std::vector<double> x, y;
    Synthetic(n, x, y);
    const ProgramFormulaCurve model(TheCompiledFormula(), 2);
    AdjustedSet adjusted;
    adjusted.m = 2;
    adjusted.index = {0, 1};
    for (int threads : {1, cores}) {
      for (bool full : {false, true}) {
        TrustRegionOptions options;
        options.threads = threads;
        options.large_problem = full ? 0 : n;  // force one solver or the other
        if (!full && threads != 1) continue;   // TinySolver runs on one thread
        TrustRegionSummary s;
        const Timing t = Time(
            [&] {
              CoefficientBlock c{1, 0.1};
              s = TrustRegionFitOfBlock(model, FitPoints{x, y}, adjusted, {}, c, options);
            },
            n >= 100000 ? 1 : 5);
        std::printf(
            "bench=batch_scaling case=n%zu/%s/threads%d status=%d iterations=%d "
            "ms_median=%.2f ms_min=%.2f ms_max=%.2f\n",
            n, full ? "solver" : "tiny", threads, s.status.number, s.passes, t.median / 1000,
            t.min / 1000, t.max / 1000);
      }
    }
  }
}

std::string Real(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17e", v);
  return buffer;
}

// What a command prints on its standard output.
std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  pclose(pipe);
  return text;
}

// Whole processes from both starts: `korvelan fit` (tr) and the same fit by
// gnuplot with its default settings, when gnuplot runs here; gnuplot's
// coefficients are read back for their certified digits.
void ProcessRuns(const std::string& korvelan) {
  const bool gnuplot = std::system("gnuplot -e 'exit' >/dev/null 2>&1") == 0;
  for (const std::string& name : strd::ProblemNames()) {
    strd::Problem p;
    if (!strd::LoadProblem(strd::ProblemPath(name), p)) continue;
    const std::string table = "/tmp/bench_batch_" + name + ".txt";
    {
      std::ofstream out(table);
      for (size_t i = 0; i < p.x.size(); ++i) out << Real(p.x[i]) << " " << Real(p.y[i]) << "\n";
    }
    // gnuplot's language: exp() in lower case, x for X.
    std::string f = p.formula;
    for (size_t pos = 0; (pos = f.find("EXP", pos)) != std::string::npos;) f.replace(pos, 3, "exp");
    for (char& c : f)
      if (c == 'X') c = 'x';
    for (int start = 1; start <= 2; ++start) {
      std::string k_start, g_start, via, print;
      for (const strd::Parameter& q : p.parameters) {
        const std::string v = Real(start == 1 ? q.start1 : q.start2);
        k_start += std::string(k_start.empty() ? "" : ",") + q.letter + "=" + v;
        g_start += std::string(1, q.letter) + "=" + v + ";";
        via += std::string(via.empty() ? "" : ",") + q.letter;
        print += std::string(print.empty() ? "" : ",") + "sprintf('%.17g'," + q.letter + ")";
      }
      const std::string k_cmd =
          korvelan + " fit " + table + " '" + p.formula + "' --start " + k_start + " >/dev/null";
      Timing t = Time([&] { (void)!std::system(k_cmd.c_str()); }, 1);
      std::printf(
          "bench=batch_process case=%s/start%d/korvelan_tr ms_median=%.2f ms_min=%.2f "
          "ms_max=%.2f\n",
          name.c_str(), start, t.median / 1000, t.min / 1000, t.max / 1000);
      if (!gnuplot) continue;
      const std::string g_script = g_start + "f(x)=" + f +
                                   "; set fit quiet; set fit nolog; fit f(x) '" + table + "' via " +
                                   via + "; set print '-'; print " + print;
      const std::string g_cmd = "gnuplot -e \"" + g_script + "\" 2>/dev/null";
      t = Time([&] { (void)!std::system((g_cmd + " >/dev/null").c_str()); }, 1);
      const std::string printed = Output(g_cmd);
      CoefficientBlock c{};
      const char* at = printed.c_str();
      for (size_t k = 0; k < p.parameters.size(); ++k) {
        char* end = nullptr;
        c[k] = std::strtod(at, &end);
        at = end;
      }
      std::printf(
          "bench=batch_process case=%s/start%d/gnuplot lre=%.2f ms_median=%.2f ms_min=%.2f "
          "ms_max=%.2f\n",
          name.c_str(), start, strd::WorstLogRelativeError(p, c), t.median / 1000, t.min / 1000,
          t.max / 1000);
    }
  }
}

}  // namespace

// Arguments: [--strd-only] [path of korvelan].
int main(int argc, char** argv) {
  const bool strd_only = argc > 1 && std::string(argv[1]) == "--strd-only";
  StrdRuns();
  if (strd_only) return 0;
  if (std::getenv("BENCH_NO_SCALING") == nullptr) ScalingRuns();
  if (argc > 1) ProcessRuns(argv[1]);
  return 0;
}
