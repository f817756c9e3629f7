// The trust-region engine in process on the 26 NIST StRD problems (the wide
// formulas of tests/data/strd, NIST's names b1..b9), from both starts:
//   bench=speed case=NAME/startK tool=tr status= us= us_min= us_max= iterations= lre=
//     the fit and the statistics, as `korvelan fit --json` computes them
//     (RunBatchFit: engine, statistics, diagnostics, residuals), without
//     reading the file or writing the report;
//   bench=speed case=NAME/startK tool=tr_fit ...
//     TrustRegionFit alone: the engine's share of tr;
//   bench=speed case=NAME/startK tool=tr_statistics ...
//     ComputeCurveStatistics alone at tr_fit's result (its iterations and
//     lre repeated): the statistics' share;
//   bench=speed case=NAME/startK tool=tr_diagnostics ...
//     DiagnoseFit alone there: the judgment's share;
//   bench=speed case=NAME/startK tool=tr_eval us= value_us=
//     one evaluation of the formula over the points at the start, with its
//     Jacobian and alone (see SpeedCase.h).
// us: one fit, the median of the rounds; lre: the certified digits of the
// worst coefficient (0 for a failed fit). bench/bench_speed.py runs this
// beside the peers (bench/peers/) in one interleaved run.
//   bench_speed [NAME [K]]   one problem (and one start), or all of them

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SpeedCase.h"
#include "batch/BatchFit.h"
#include "fit/FitDiagnostics.h"
#include "fit/FitStatistics.h"
#include "fit/WideFormulaModel.h"
#include "fit/trust_region/TrustRegionFit.h"
#include "formula/WideFormula.h"

namespace {

using namespace korvelan;

using Run = bench::SpeedRun;

// The batch mode's fit of one start, as the fit command runs it.
Run BatchRun(const WideFormula& formula, const std::vector<batch::BatchData>& sets,
             const widestrd::Problem& p, int start) {
  batch::FitOptions options;
  for (const widestrd::Parameter& q : p.parameters)
    options.start.push_back({{q.name, 0}, start == 1 ? q.start1 : q.start2});
  batch::FitOutcome outcome;
  Run run;
  if (batch::RunBatchFit(options, batch::FitInput{&sets, &formula, false}, outcome).failed())
    return run;
  run.ok = outcome.verdict != batch::Verdict::kFailed;
  run.iterations = outcome.summary.passes;
  run.lre = run.ok ? 11 : 0;
  for (const widestrd::Parameter& q : p.parameters)
    for (size_t k = 0; k < outcome.names.size() && run.ok; ++k)
      if (outcome.names[k] == q.name)
        run.lre = std::min(run.lre, widestrd::LogRelativeError(outcome.values[k], q.certified));
  return run;
}

// The engine alone on the same start; its start and result in `begin`
// and `b`, its summary in `s`.
Run EngineRun(const WideFormulaModel& model, const WideFormula& formula, const widestrd::Problem& p,
              int start, std::vector<double>& begin, std::vector<double>& b,
              TrustRegionSummary& s) {
  const CurveSet set{FitPoints{p.x, p.y}, {}};
  const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1)};
  b.assign(model.CoefficientCount(), 0);
  std::vector<size_t> index;
  for (const widestrd::Parameter& q : p.parameters) {
    index.push_back(FindCoefficient(formula, q.name).value_or(0));
    b[index.back()] = start == 1 ? q.start1 : q.start2;
  }
  begin = b;
  s = TrustRegionFit(problem, b, TrustRegionOptions{});
  Run run;
  run.ok = IsUsable(s.status);
  run.iterations = s.passes;
  run.lre = run.ok ? 11 : 0;
  for (size_t k = 0; k < p.parameters.size() && run.ok; ++k)
    run.lre = std::min(run.lre, widestrd::LogRelativeError(b[index[k]], p.parameters[k].certified));
  return run;
}

void Measure(const widestrd::Problem& p, int start) {
  WideFormula formula;
  if (CompileWideFormula(p.formula, formula).number != 0) {
    std::printf("bench=speed case=%s tool=tr error=formula\n", p.name.c_str());
    return;
  }
  std::vector<batch::BatchData> sets(1);
  sets[0].name = p.name;
  sets[0].x = p.x;
  sets[0].y = p.y;
  const Run batch_run = BatchRun(formula, sets, p, start);
  bench::PrintSpeed(p, start, "tr", batch_run,
                    bench::TimedFits(p, [&] { BatchRun(formula, sets, p, start); }));
  const WideFormulaModel model(formula);
  std::vector<double> begin, result, again;
  TrustRegionSummary summary, ignored;
  const Run engine_run = EngineRun(model, formula, p, start, begin, result, summary);
  bench::PrintSpeed(p, start, "tr_fit", engine_run, bench::TimedFits(p, [&] {
                      EngineRun(model, formula, p, start, begin, again, ignored);
                    }));
  // The statistics alone, at the engine's result (the covariance, the
  // standard errors, the figures of fit), then the judgment of the result
  // alone (rank, condition, gradient, undetermined coefficients).
  const CurveSet set{FitPoints{p.x, p.y}, {}};
  const CurveFitProblem problem{model, std::span<const CurveSet>(&set, 1)};
  const FitStatistics statistics = ComputeCurveStatistics(problem, result);
  bench::PrintSpeed(p, start, "tr_statistics", engine_run, bench::TimedFits(p, [&] {
                      bench::g_sink = ComputeCurveStatistics(problem, result).rss;
                    }));
  bench::PrintSpeed(
      p, start, "tr_diagnostics", engine_run, bench::TimedFits(p, [&] {
        bench::g_sink = DiagnoseFit({problem, begin, result, summary, statistics}).condition;
      }));
  // One evaluation of the formula at the start, with and without its
  // Jacobian: the iteration's share that compiled code is compared on.
  const size_t n = p.x.size();
  std::vector<size_t> columns(model.CoefficientCount());
  for (size_t c = 0; c < columns.size(); ++c) columns[c] = c;
  std::vector<double> values(n), jacobian(n * columns.size());
  int16_t error = 0;
  bench::PrintEvaluation(
      p, start, "tr_eval", [&] { model.Evaluate(p.x, begin, values, columns, jacobian, error); },
      [&] { model.Evaluate(p.x, begin, values, {}, {}, error); });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const int only_start = argc > 2 ? std::atoi(argv[2]) : 0;
  bool found = false;
  for (const auto& [name, text] : widestrd::WideFormulas()) {
    if (!only.empty() && name != only) continue;
    found = true;
    widestrd::Problem p;
    if (!widestrd::Load(name, text, p)) {
      std::printf("bench=speed case=%s tool=tr error=unreadable\n", name.c_str());
      continue;
    }
    for (int start = 1; start <= 2; ++start)
      if (only_start == 0 || start == only_start) Measure(p, start);
  }
  if (!found) std::printf("bench=speed case=%s tool=tr error=unknown\n", only.c_str());
  return found ? 0 : 1;
}
