#pragma once
// The message line under "ERREUR FATALE DE CALCUL de code :" for a fit
// status: the fit's own statuses first, then the evaluator's run-time
// messages (empty for a number that has none, such as 87).

#include <string>

#include "fit/FitStatus.h"

namespace korvelan {

std::string FitStatusText(FitStatus status);

}  // namespace korvelan
