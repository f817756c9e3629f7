#pragma once
// The program's two engines as the batch mode calls them: "mc" (the
// Gauss-Newton fit of "Moindres Carrés") and "lm" (Levenberg-Marquardt), on
// the compiled formula, exactly as the fit command runs them. The only place
// that knows their signatures.

#include <cstdint>

#include "fit/FitModel.h"

namespace korvelan::batch {

// The fit command's pass limits.
inline constexpr int16_t kLeastSquaresPasses = 20;
inline constexpr int16_t kLevenbergMarquardtPasses = 100;

struct ProgramEngineRun {
  int16_t status = fitstatus::kNotRun;
  int16_t passes = 0;
  double distance = 0;  // the engine's relative distance
  double criterion1 = 0, criterion3 = 0;
};

// Runs the engine (Levenberg-Marquardt when `levenberg_marquardt`) on the
// points with `limit` passes; coefficients[1..count] in and out (the caller
// discards them on a fatal status); fixed[k] 1 keeps coefficient k.
ProgramEngineRun RunProgramEngine(bool levenberg_marquardt, FitPoints points,
                                  CoefficientBlock& coefficients, int16_t count,
                                  const std::array<int16_t, kMaxCoefficients + 1>& fixed,
                                  int16_t limit);

}  // namespace korvelan::batch
