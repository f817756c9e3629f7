#include "batch/BatchWideFit.h"

#include <memory>
#include <utility>

#include "batch/BatchCoefficients.h"
#include "batch/BatchLoss.h"
#include "batch/BatchStarts.h"
#include "batch/BatchVerdict.h"
#include "fit/CountingCurveModel.h"
#include "fit/CurveFitProblem.h"
#include "fit/WideFormulaModel.h"
#include "fit/trust_region/OrthogonalDistanceFit.h"
#include "fit/trust_region/TrustRegionFit.h"
#include "formula/ColumnEvaluation.h"
#include "platform/Cp437.h"

namespace korvelan::batch {

namespace {

// Every set needs as many points as the coefficients it adjusts.
BatchError CheckSets(const std::vector<BatchData>& sets, const ParameterLayout& layout,
                     const ParameterStart& start) {
  for (size_t s = 0; s < sets.size(); ++s) {
    size_t adjusted = 0;
    for (size_t p : layout.maps[s]) adjusted += start.fixed[p] ? 0 : 1;
    if (BatchError e = CheckEnoughPoints(sets[s].name, sets[s].x.size(), adjusted); e.failed())
      return e;
  }
  return {};
}

BatchError CheckErrorsInX(const FitOptions& options, const FitInput& input) {
  if (!options.xsigma) return {};
  if (input.sets->size() > 1)
    return Fail(kExitBadOption,
                "--xsigma : les erreurs en x ne s'ajustent que sur un seul jeu "
                "de données.");
  if (options.starts > 0)
    return Fail(kExitBadOption, "--starts ne va pas avec --xsigma (un seul départ).");
  if (options.loss.robust())
    return Fail(kExitBadOption, "--loss ne va pas avec --xsigma (moindres carrés orthogonaux).");
  return {};
}

// The result's residuals: F of each set's coefficients at each x (+ its
// shift). The column evaluation gives the scalar one's values to the bit up
// to its first error; from there each point is evaluated alone, so that every
// row keeps its own error.
void WideResiduals(const WideFormula& formula, const std::vector<BatchData>& sets,
                   const ParameterLayout& layout, const std::vector<double>& shifts,
                   FitOutcome& outcome) {
  outcome.residuals.clear();
  size_t total = 0;
  for (const BatchData& set : sets) total += set.x.size();
  outcome.residuals.reserve(total);
  std::vector<double> p(formula.CoefficientCount());
  std::vector<double> at, values;
  for (size_t s = 0; s < sets.size(); ++s) {
    for (size_t c = 0; c < p.size(); ++c) p[c] = outcome.values[layout.maps[s][c]];
    const size_t n = sets[s].x.size();
    at.resize(n);
    values.resize(n);
    for (size_t i = 0; i < n; ++i)
      at[i] = sets[s].x[i] + (s == 0 && i < shifts.size() ? shifts[i] : 0);
    size_t first_error_index = n;
    int16_t error = 0;
    EvaluateWideColumn(formula, at, p, WideColumnJacobian{{}, {}, n}, values, first_error_index,
                       error);
    for (size_t i = 0; i < n; ++i) {
      ResidualRow row;
      row.set = s + 1;
      row.x = sets[s].x[i];
      row.y = sets[s].y[i];
      row.shift = s == 0 && i < shifts.size() ? shifts[i] : 0;
      if (i < first_error_index)
        row.f = values[i];
      else
        row.error = EvaluateWide(formula, row.x + row.shift, p, row.f);
      outcome.residuals.push_back(row);
    }
  }
}

// The program's files hold the result of one set whose coefficients are
// the letters A.. in order.
void OfferProgramFiles(const WideFormula& formula, size_t sets, FitOutcome& outcome) {
  outcome.program_files = sets == 1 && IsProgramForm(formula);
  if (!outcome.program_files) return;
  CoefficientSetup& setup = outcome.program;
  setup.count = static_cast<int16_t>(outcome.values.size());
  setup.formula = Utf8ToCp437(formula.text);
  for (size_t k = 0; k < outcome.values.size(); ++k) {
    setup.value[k + 1] = outcome.values[k];
    setup.fixed[k + 1] = outcome.fixed[k] ? 1 : 0;
  }
}

}  // namespace

bool FileCoefficientsOf(const FitInput& input, FileCoefficients& file) {
  const BatchData& data = input.sets->front();
  if (!input.formula_from_file || !data.from_application || input.sets->size() != 1) return false;
  file.file = data.name;
  for (int k = 1; k <= data.coefficient_count; ++k) {
    file.value.push_back(data.coefficients[static_cast<size_t>(k)]);
    file.fixed.push_back(data.fixed[static_cast<size_t>(k)] != 0);
  }
  return true;
}

BatchError RunWideFit(const FitOptions& options, const FitInput& input, FitOutcome& outcome) {
  const std::vector<BatchData>& sets = *input.sets;
  const WideFormula& formula = *input.formula;
  if (BatchError e = CheckErrorsInX(options, input); e.failed()) return e;
  if (options.loss.robust() && options.starts > 0)
    return Fail(kExitBadOption, "--starts ne va pas avec --loss (départs jugés sans la perte).");
  ParameterLayout layout;
  if (BatchError e = LayoutParameters(formula.names, sets.size(), options.shared, layout);
      e.failed())
    return e;
  FileCoefficients file;
  const bool from_file = FileCoefficientsOf(input, file);
  ParameterStart start;
  if (BatchError e = ResolveParameters(options, layout, from_file ? &file : nullptr, start);
      e.failed())
    return e;
  if (BatchError e = CheckSets(sets, layout, start); e.failed()) return e;

  const size_t n = layout.names.size();
  const WideFormulaModel wide_model(formula);
  const CountingCurveModel model(wide_model);
  std::vector<CurveSet> curve_sets;
  curve_sets.reserve(sets.size());
  for (size_t s = 0; s < sets.size(); ++s) {
    curve_sets.push_back(CurveSet{FitPoints{sets[s].x, sets[s].y, sets[s].sigma}, layout.maps[s]});
    outcome.points += sets[s].x.size();
  }
  // A span of bool wants contiguous bools, which std::vector<bool> is not.
  std::unique_ptr<bool[]> fixed(new bool[n]);
  for (size_t p = 0; p < n; ++p) fixed[p] = start.fixed[p];
  const CurveFitProblem problem{model, curve_sets, std::span<const bool>(fixed.get(), n),
                                start.bounds, options.absolute_sigma};
  TrustRegionOptions tr;
  if (options.max_iterations) tr.max_iterations = *options.max_iterations;
  tr.threads = options.threads;
  tr.loss = options.loss;
  std::vector<double> parameters = start.value;
  std::vector<double> shifts;
  outcome.errors_in_x = options.xsigma;
  if (options.xsigma) {
    const OrthogonalDistanceProblem odr{problem, sets.front().sigma_x};
    OrthogonalDistanceSummary summary = OrthogonalDistanceFit(odr, parameters, tr);
    shifts = std::move(summary.shift);
    outcome.summary = summary;
  } else if (options.starts > 0) {
    FitFromStarts(problem, parameters, options, tr, layout.names, outcome);
  } else {
    outcome.summary = TrustRegionFit(problem, parameters, tr);
  }
  const int evaluations = model.Evaluations(outcome.points);
  SetVerdict(outcome.summary.status, outcome);
  const LossWeightedProblem weighted(problem, parameters, options.loss);
  outcome.names = std::move(layout.names);
  outcome.fixed = std::move(start.fixed);
  outcome.values = outcome.verdict == Verdict::kFailed ? start.value : parameters;
  if (outcome.verdict != Verdict::kFailed) {
    outcome.statistics = options.xsigma
                             ? ComputeOrthogonalDistanceStatistics(
                                   problem, sets.front().sigma_x, shifts, parameters, outcome.names)
                             : ComputeCurveStatistics(weighted.problem(), parameters, outcome.names,
                                                      options.threads);
    outcome.has_statistics = true;
    outcome.distance = outcome.statistics.distance;
    if (sets.size() > 1)
      for (size_t s = 0; s < sets.size(); ++s) {
        const SetStatistics& f = outcome.statistics.sets[s];
        outcome.sets.push_back(SetFigures{sets[s].name, sets[s].x.size(), f.has_rss, f.rss,
                                          f.has_r_squared, f.r_squared});
      }
  }
  if (options.starts > 0) {
    if (outcome.verdict != Verdict::kFailed) ApplyDiagnosticsVerdict(outcome);
  } else {
    JudgeFit({weighted.problem(), start.value, parameters, evaluations, shifts}, outcome);
  }
  if (options.loss.robust()) outcome.diagnostics.notes.push_back(LossNote(options.loss));
  WideResiduals(formula, sets, layout, shifts, outcome);
  OfferProgramFiles(formula, sets.size(), outcome);
  return {};
}

}  // namespace korvelan::batch
