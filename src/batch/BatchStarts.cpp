#include "batch/BatchStarts.h"

#include "fit/trust_region/MultiStart.h"

namespace korvelan::batch {

void FitFromStarts(const CurveFitProblem& problem, std::vector<double>& parameters,
                   const FitOptions& options, const TrustRegionOptions& fit,
                   std::span<const std::string> names, FitOutcome& outcome) {
  MultiStartOptions many;
  many.starts = options.starts;
  many.seed = options.seed;
  many.threads = options.threads;
  many.fit = fit;
  MultiStartResult result = MultiStartFit(problem, parameters, many, names);
  outcome.summary = result.summary;
  outcome.diagnostics = std::move(result.diagnostics);
  outcome.has_diagnostics = true;
  outcome.starts = result.starts;
  outcome.starts_converged = result.starts_converged;
  outcome.starts_at_best = result.starts_at_best;
}

}  // namespace korvelan::batch
