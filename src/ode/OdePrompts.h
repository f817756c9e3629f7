#pragma once
// The questions of the differential equation commands: each is written at
// column 5 of its row and read right after it; a text that is not a number
// is asked again in place, nothing typed keeps the value the field holds.

#include <cstdint>
#include <string_view>

#include "ode/RungeKutta.h"

namespace korvelan {

inline constexpr int kOdePromptColumn = 5;

// Clears the screen and writes at row 3 "l'equation differentielle est "
// followed by `left_side` and the normalised equation.
void ShowEquationLine(std::string_view left_side, std::string_view equation);

void AskReal(int row, std::string_view prompt, double& value);
void AskInteger(int row, std::string_view prompt, int16_t& value);

// "Entrer X0 ?" at row 5 and "Entrer X1 ?" at row 6, X1 asked again until it
// is above X0; both fields start at 0.
void AskInterval(OdeGrid& grid);

// "entrer la FINESSE < 500 : FI ?": the field starts at 1, 0 is taken as 1
// and a negative fineness is asked again (it would give no sub-step at all).
void AskFineness(int row, OdeGrid& grid);

// The number of intervals, asked again until it lies in 2..98; the field
// starts empty, so nothing typed asks again.
void AskIntervalCount(int row, std::string_view prompt, OdeGrid& grid);

}  // namespace korvelan
