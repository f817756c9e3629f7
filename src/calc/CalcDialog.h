#pragma once
// What the screens of the calculations on f share: their texts, the title
// with its underline, the prompts for a real, the result line and the
// question that repeats a calculation.

#include <cstdint>
#include <string_view>

#include "platform/Cp437.h"

namespace korvelan {

namespace calc_text {
inline constexpr std::string_view kDomainError =
    "Erreur de calcul : revoir le domaine de definition de F"_cp;
inline constexpr std::string_view kBoundsError = "Erreur de definition des bornes"_cp;
inline constexpr std::string_view kPleaseWait = "PATIENTEZ SVP"_cp;
inline constexpr std::string_view kAnotherDefaultYes = "Voulez vous un autre calcul ? O/N [O]"_cp;
inline constexpr std::string_view kAnotherDefaultNo = "Voulez vous un autre calcul ? O/N [N]"_cp;
}  // namespace calc_text

// The title at `column` of line 1 and as many dashes under it on line 2.
void WriteCalcTitle(int column, std::string_view title);

// Writes the prompt at (column, row) and reads a real after it until the
// text typed is a number or empty (which keeps `value`).
void ReadRealAt(int column, int row, std::string_view prompt, double& value);

// At column 1 of `row`: `result` when `status` is 0, the domain error
// otherwise, over whatever the line held (the waiting notice), then a line end.
void WriteResultLine(int row, int16_t status, std::string_view result);

// An empty line, then the question; with default_yes only "N" stops,
// otherwise only "O" goes on. True for another calculation.
bool WantsAnotherCalculation(bool default_yes);

}  // namespace korvelan
