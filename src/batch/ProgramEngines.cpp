/*
 * Runs one of two fit engines on a set of points: the fixed flags become the list of coefficients
 * to adjust, the chosen engine works on the compiled formula, and its summary is copied into the
 * batch mode's own result.
 */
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
  // Slot 0 stays unused because m grows before the store: with count 3 and only fixed[2] nonzero,
  // adjusted[1] is 1, adjusted[2] is 3 and m ends at 2.
  for (int k = 1; k <= count; ++k)
    if (fixed[static_cast<size_t>(k)] == 0)
      adjusted[static_cast<size_t>(++m)] = static_cast<int16_t>(k);
  const CompiledFormulaModel model;
  const FitProblem problem{model, points};
  const EngineOptions options{adjusted, m, limit};
  const EngineSummary summary = levenberg_marquardt
                                    ? LevenbergMarquardtEngine(problem, coefficients, options)
                                    : LeastSquaresEngine(problem, coefficients, options);
  ProgramEngineRun run;
  run.status = summary.status;
  run.passes = summary.passes;
  run.distance = summary.distance;
  run.criterion1 = summary.criterion1;
  run.criterion3 = summary.criterion3;
  return run;
}

}  // namespace korvelan::batch
