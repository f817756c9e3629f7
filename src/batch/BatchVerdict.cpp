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

namespace {

// With errors in x, the problem at x + d (the first set's points shifted).
bool ShiftedProblem(const JudgedFit& fit, std::vector<double>& shifted,
                    std::vector<CurveSet>& sets) {
  const std::span<const CurveSet> given = fit.problem.sets;
  if (fit.shifts.empty() || given.empty() || fit.shifts.size() != given.front().points.x.size())
    return false;
  sets.assign(given.begin(), given.end());
  shifted.assign(given.front().points.x.begin(), given.front().points.x.end());
  for (size_t i = 0; i < shifted.size(); ++i) shifted[i] += fit.shifts[i];
  sets.front().points.x = shifted;
  return true;
}

}  // namespace

void JudgeFit(const JudgedFit& fit, FitOutcome& outcome) {
  const std::span<const double> judged =
      outcome.verdict == Verdict::kFailed ? fit.start : fit.parameters;
  std::vector<double> shifted;
  std::vector<CurveSet> sets;
  const bool shift = ShiftedProblem(fit, shifted, sets);
  const CurveFitProblem problem{fit.problem.model,
                                shift ? std::span<const CurveSet>(sets) : fit.problem.sets,
                                fit.problem.fixed, fit.problem.bounds, fit.problem.absolute_sigma};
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
