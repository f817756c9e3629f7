#pragma once
// The command of the fitting-method menu: "  Moindres Carrés  " (method 0)
// and " Levenberg-Maquart " (method 1).

#include <cstdint>

#include "fit/FitProblem.h"

namespace korvelan {

inline constexpr int16_t kLeastSquaresMethod = 0;
inline constexpr int16_t kLevenbergMarquardtMethod = 1;

// Saves the state (with FitState 1), fits the adjusted coefficients of F to
// the point table with the chosen engine, judges the status, shows the
// results, lets the user keep or drop a doubtful fit, and writes the
// coefficients back only when the fit is accepted. FitState ends 0 for an
// accepted fit, 2 for a fatal error or a rejected doubtful fit.
void FitCommand(int16_t method);

// The same command with F given by `model` instead of the compiled formula.
void FitCommandWith(const FitModel& model, int16_t method);

}  // namespace korvelan
