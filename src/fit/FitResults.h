#pragma once
// The results screen of a fit: the formula, each coefficient with its
// adjusted/fixed flag, and the relative distance while the fit stands.

#include <array>
#include <cstdint>
#include <string_view>

#include "fit/FitProblem.h"

namespace korvelan {

using CoefficientFlags = std::array<int16_t, kMaxCoefficients + 1>;  // 1-based

// "AJUSTE" for an adjusted coefficient (flag 0), "-FIXE-" for any other flag.
std::string_view FlagText(int16_t flag);

// Writes from line row + 1 on (columns from 1): "F(x)=" and FormulaText (its
// characters from the 76th on at line row + 2), the coefficients A.. from
// line row + 4 (their flags numbered 1..6, as the working state's), an empty
// line, then "La distance Euclidienne est :" with the distance when FitState
// is 0. Reads FormulaText and FitState.
void ShowFitResults(int16_t row, CoefficientBlock coefficients, int16_t count,
                    CoefficientFlags flags, double distance);

// The criterion lines of a converged Levenberg-Marquardt fit, at the cursor:
// an empty line, "-- Critère1 = " and criterion 1, "-- Critère3 = " and
// criterion 3, each number in the 17-character exponent form.
void WriteCriterionLines(const FitSummary& summary);

}  // namespace korvelan
