#pragma once
// The message line under "ERREUR FATALE DE CALCUL de code :" for a fit
// status: the fit's own statuses first, then the evaluator's run-time
// messages (empty for a number that has none, such as 87).

#include <cstdint>
#include <string>

namespace korvelan {

std::string FitStatusText(int16_t status);

}  // namespace korvelan
