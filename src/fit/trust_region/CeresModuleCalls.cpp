// The Ceres fits as the program and the Python module see them: each call
// goes to korvelan-ceres.so, loaded at the first. Without the module (its
// reason said on standard error), a fit ends on the solver's failure
// (kOverflow) with the parameters of its start.

#include <vector>

#include "fit/trust_region/CeresModule.h"
#include "platform/ModuleLoader.h"

namespace korvelan {

namespace {

const CeresModule* Ceres() {
  static const CeresModule* const module =
      LoadModule<CeresModule>(kCeresModuleFile, kCeresModuleEntry, kCeresModuleVersion);
  return module;
}

void MarkSolverFailed(TrustRegionSummary& summary) {
  summary.status = EngineStatus(fitstatus::kOverflow);
  summary.full_solver = true;
}

}  // namespace

TrustRegionSummary SolveFull(const CurveFitProblem& problem, const CurveResiduals& residuals,
                             std::vector<double>& parameters, const TrustRegionOptions& options,
                             bool trial_derivatives) {
  if (const CeresModule* ceres = Ceres())
    return ceres->solve_full(problem, residuals, parameters, options, trial_derivatives);
  TrustRegionSummary summary;
  MarkSolverFailed(summary);
  return summary;
}

void PolishAtBounds(const CurveFitProblem& problem, const CurveResiduals& residuals,
                    std::vector<double>& parameters, const TrustRegionOptions& options,
                    TrustRegionSummary& summary) {
  if (const CeresModule* ceres = Ceres())
    ceres->polish_at_bounds(problem, residuals, parameters, options, summary);
  else
    MarkSolverFailed(summary);
}

OrthogonalDistanceSummary OrthogonalDistanceFit(const OrthogonalDistanceProblem& problem,
                                                std::vector<double>& parameters,
                                                const TrustRegionOptions& options) {
  if (const CeresModule* ceres = Ceres())
    return ceres->orthogonal_distance_fit(problem, parameters, options);
  OrthogonalDistanceSummary summary;
  MarkSolverFailed(summary);
  return summary;
}

}  // namespace korvelan
