#include "batch/ProgramEngines.h"

#include "fit/CompiledFormulaModel.h"
#include "fit/LeastSquaresEngine.h"
#include "fit/LevenbergMarquardtEngine.h"

namespace korvelan::batch {

ProgramEngineRun RunProgramEngine(bool levenberg_marquardt, FitPoints points,
                                  CoefficientBlock& coefficients, int16_t count,
                                  const std::array<int16_t, kMaxCoefficients + 1>& fixed,
                                  int16_t limit) {
  // As the fit command builds them: the adjusted list in letter order.
  AdjustedList adjusted{};
  int16_t m = 0;
  for (int k = 1; k <= count; ++k)
    if (fixed[static_cast<size_t>(k)] == 0)
      adjusted[static_cast<size_t>(++m)] = static_cast<int16_t>(k);
  const CompiledFormulaModel model;
  const FitProblem problem{model, points};
  ProgramEngineRun run;
  EngineReport report;
  if (levenberg_marquardt)
    LevenbergMarquardtEngine(problem, coefficients, count, adjusted, m, run.distance, limit,
                             run.status, &report);
  else
    LeastSquaresEngine(problem, coefficients, count, adjusted, m, run.distance, limit, run.status,
                       &report);
  run.passes = report.passes;
  run.criterion1 = report.criterion1;
  run.criterion3 = report.criterion3;
  return run;
}

}  // namespace korvelan::batch
