#include "python/PythonFit.h"

#include <cmath>

#include "batch/BatchData.h"
#include "batch/BatchUncertainty.h"
#include "fit/trust_region/MultiStart.h"
#include "python/ProgramEngineLock.h"

namespace korvelan::python {

namespace {

std::string Point(size_t i) {
  return "au point " + std::to_string(i + 1);
}

batch::BatchError CheckColumn(std::span<const double> values, size_t n, const char* name,
                              bool positive) {
  if (values.empty()) return {};
  if (values.size() != n)
    return batch::Fail(batch::kExitBadLine, std::string(name) + " a " +
                                                std::to_string(values.size()) + " valeurs pour " +
                                                std::to_string(n) + " points.");
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(values[i]))
      return batch::Fail(batch::kExitBadLine,
                         std::string(name) + " n'a pas de valeur finie " + Point(i) + ".");
    if (positive && !(values[i] > 0))
      return batch::Fail(batch::kExitBadLine,
                         std::string(name) + " doit être positif " + Point(i) + ".");
  }
  return {};
}

}  // namespace

batch::BatchError BuildProblem(const WideFormula& formula, const FitRequest& request,
                               ProblemParts& parts) {
  if (batch::BatchError e = batch::LayoutParameters(formula.names, 1, {}, parts.layout); e.failed())
    return e;
  if (batch::BatchError e =
          batch::ResolveParameters(request.options, parts.layout, nullptr, parts.start);
      e.failed())
    return e;
  parts.model = std::make_unique<WideFormulaModel>(formula);
  parts.sets.push_back(CurveSet{FitPoints{request.x, request.y, request.sigma}, {}});
  const size_t n = parts.start.fixed.size();
  parts.fixed.reset(new bool[n]);
  for (size_t p = 0; p < n; ++p) parts.fixed[p] = parts.start.fixed[p];
  parts.absolute_sigma = request.options.absolute_sigma;
  return {};
}

CurveFitProblem ProblemParts::Problem() const {
  return CurveFitProblem{*model, sets, std::span<const bool>(fixed.get(), start.fixed.size()),
                         start.bounds, absolute_sigma};
}

batch::BatchError CheckPoints(std::span<const double> x, std::span<const double> y,
                              std::span<const double> sigma, std::span<const double> sigma_x) {
  if (x.size() != y.size())
    return batch::Fail(batch::kExitBadLine, "x a " + std::to_string(x.size()) + " valeurs et y " +
                                                std::to_string(y.size()) + " : il en faut autant.");
  for (auto [values, name] : {std::pair{x, "x"}, std::pair{y, "y"}})
    if (batch::BatchError e = CheckColumn(values, x.size(), name, false); e.failed()) return e;
  if (batch::BatchError e = CheckColumn(sigma, x.size(), "sigma", true); e.failed()) return e;
  return CheckColumn(sigma_x, x.size(), "xsigma", true);
}

batch::BatchError RunFit(const WideFormula& formula, const FitRequest& request, FitAnswer& answer) {
  if (batch::BatchError e = CheckPoints(request.x, request.y, request.sigma, request.sigma_x);
      e.failed())
    return e;
  std::vector<batch::BatchData> sets(1);
  sets[0].name = "les données";
  sets[0].x = request.x;
  sets[0].y = request.y;
  sets[0].sigma = request.sigma;
  sets[0].sigma_x = request.sigma_x;
  batch::FitOptions options = request.options;
  options.sigma = !request.sigma.empty();
  options.xsigma = !request.sigma_x.empty();

  const bool trust_region = options.method == batch::Method::kTrustRegion;
  ProblemParts parts;
  if (batch::BatchError e = BuildProblem(formula, request, parts); e.failed()) return e;
  if (request.starts > 0) {
    if (!trust_region || options.xsigma)
      return batch::Fail(batch::kExitMethodRefused,
                         "starts : les départs multiples ne servent que la méthode tr, sans "
                         "erreurs en x.");
    if (batch::BatchError e = batch::CheckEnoughPoints(sets[0].name, request.x.size(), 0);
        e.failed())
      return e;
    MultiStartOptions many;
    many.starts = request.starts;
    many.seed = request.seed;
    if (options.max_iterations) many.fit.max_iterations = *options.max_iterations;
    std::vector<double> best = parts.start.value;
    const MultiStartResult result = MultiStartFit(parts.Problem(), best, many, parts.layout.names);
    answer.starts_converged = result.starts_converged;
    answer.starts_at_best = result.starts_at_best;
    // The runner fits again from the best start: its verdict is the one
    // reported.
    if (result.diagnostics.verdict != FitVerdict::kFailed) {
      options.start.clear();
      for (size_t p = 0; p < best.size(); ++p)
        options.start.push_back(batch::NamedValue{{parts.layout.names[p], 0}, best[p]});
    }
  }
  batch::FitOutcome& outcome = answer.outcome;
  {
    ProgramEngineLock lock(options.method);
    if (batch::BatchError e =
            batch::RunBatchFit(options, batch::FitInput{&sets, &formula, false}, outcome);
        e.failed())
      return e;
  }
  // The fit command's own output, its information criteria with it.
  batch::Request command;
  command.fit = options;
  batch::UncertaintyResult uncertainty;
  const batch::FitInput input{&sets, &formula, false};
  if (batch::BatchError e = batch::ComputeBatchUncertainty(command, input, outcome, uncertainty);
      e.failed())
    return e;
  answer.criteria = uncertainty.criteria;
  answer.text = batch::FitOutputText(command, outcome, uncertainty);
  command.json = true;
  answer.json = batch::FitOutputJson(command, outcome, uncertainty);
  answer.exit_code = batch::ExitCodeOf(outcome.verdict);
  if (trust_region && outcome.has_statistics) {
    const CurveFitProblem problem = parts.Problem();
    answer.diagnostics =
        DiagnoseFit(FitDiagnosticsInput{problem, parts.start.value, outcome.values, outcome.summary,
                                        outcome.statistics, outcome.names});
    answer.has_diagnostics = true;
  }
  return {};
}

}  // namespace korvelan::python
