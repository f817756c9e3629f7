#include "batch/BatchVerdict.h"

#include <algorithm>

#include "fit/FitDiagnostics.h"

namespace korvelan::batch {

namespace {

constexpr char kDegenerateMessage[] = "AJUSTEMENT REALISE MAIS COEFFICIENTS NON DETERMINES";
constexpr char kShortMessage[] = "AJUSTEMENT REALISE MAIS DOUTEUX";

}  // namespace

void ApplyDiagnosticsVerdict(FitOutcome& outcome) {
  switch (outcome.diagnostics.verdict) {
    case FitVerdict::kConverged:
      return;  // the engine's line stands
    case FitVerdict::kDegenerate:
      outcome.verdict = Verdict::kDegenerate;
      outcome.message = kDegenerateMessage;
      return;
    case FitVerdict::kDoubtful:
      outcome.verdict = Verdict::kDoubtful;
      outcome.message = kShortMessage;
      return;
    case FitVerdict::kFailed:
      break;
  }
  outcome.verdict = Verdict::kFailed;  // the engine's line names the cause
}

void JudgeFit(const JudgedFit& fit, FitOutcome& outcome) {
  const std::span<const double> judged =
      outcome.verdict == Verdict::kFailed ? fit.start : fit.parameters;
  std::vector<double> shifted;
  std::vector<CurveSet> sets(fit.problem.sets.begin(), fit.problem.sets.end());
  if (!fit.shifts.empty() && !sets.empty() && fit.shifts.size() == sets.front().points.x.size()) {
    shifted.assign(sets.front().points.x.begin(), sets.front().points.x.end());
    for (size_t i = 0; i < shifted.size(); ++i) shifted[i] += fit.shifts[i];
    sets.front().points.x = shifted;
  }
  const CurveFitProblem problem{fit.problem.model, sets, fit.problem.fixed, fit.problem.bounds,
                                fit.problem.absolute_sigma};
  outcome.diagnostics = DiagnoseFit({problem, fit.start, judged, outcome.summary,
                                     outcome.statistics, outcome.names, fit.evaluations});
  outcome.has_diagnostics = true;
  if (!fit.program_verdict && outcome.verdict != Verdict::kFailed) ApplyDiagnosticsVerdict(outcome);
}

bool ReportedAtBound(const FitOutcome& outcome, size_t parameter) {
  if (!outcome.has_diagnostics || parameter >= outcome.names.size()) return false;
  const std::vector<std::string>& at = outcome.diagnostics.at_bound;
  return std::find(at.begin(), at.end(), outcome.names[parameter]) != at.end();
}

}  // namespace korvelan::batch
