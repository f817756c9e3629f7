#include "python/PythonUncertainty.h"

#include "fit/FitStatistics.h"
#include "fit/trust_region/ProfileRefit.h"

namespace korvelan::python {

namespace {

batch::BatchError Prepare(const WideFormula& formula, const FitRequest& request,
                          std::span<const double> parameters, const char* what,
                          ProblemParts& parts) {
  if (!request.sigma_x.empty())
    return batch::Fail(batch::kExitMethodRefused,
                       std::string(what) + " : pas encore pour un ajustement avec erreurs en x.");
  if (parameters.size() != formula.names.size())
    return batch::Fail(batch::kExitBadOption,
                       std::string(what) + " : il faut une valeur par coefficient.");
  if (batch::BatchError e = CheckPoints(request.x, request.y, request.sigma, {}); e.failed())
    return e;
  return BuildProblem(formula, request, parts);
}

}  // namespace

batch::BatchError RunBand(const WideFormula& formula, const FitRequest& request,
                          std::span<const double> parameters, std::span<const double> xs,
                          const BandOptions& options, ConfidenceBand& band) {
  if (!(options.level > 0 && options.level < 1))
    return batch::Fail(batch::kExitBadOption, "band : le niveau doit être entre 0 et 1.");
  ProblemParts parts;
  if (batch::BatchError e = Prepare(formula, request, parameters, "band", parts); e.failed())
    return e;
  const CurveFitProblem problem = parts.Problem();
  const FitStatistics statistics = BandStatistics(problem, parameters, parts.layout.names);
  band = ComputeConfidenceBand(problem, 0, parameters, statistics, xs, options);
  return {};
}

batch::BatchError RunProfile(const WideFormula& formula, const FitRequest& request,
                             std::span<const double> parameters, const ProfileOptions& options,
                             ProfileResult& profile) {
  for (double level : options.levels)
    if (!(level > 0 && level < 1))
      return batch::Fail(batch::kExitBadOption, "profile : chaque niveau doit être entre 0 et 1.");
  ProblemParts parts;
  if (batch::BatchError e = Prepare(formula, request, parameters, "profile", parts); e.failed())
    return e;
  const CurveFitProblem problem = parts.Problem();
  const FitStatistics statistics = ComputeCurveStatistics(problem, parameters, parts.layout.names);
  TrustRegionOptions tr;
  tr.threads = 1;
  if (request.options.max_iterations) tr.max_iterations = *request.options.max_iterations;
  profile = ComputeProfileIntervals(problem, parameters, statistics, options,
                                    TrustRegionProfileRefit(tr));
  return {};
}

}  // namespace korvelan::python
