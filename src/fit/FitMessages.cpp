#include "fit/FitMessages.h"

#include <string_view>

#include "formula/Evaluator.h"
#include "platform/Cp437.h"

namespace korvelan {

namespace {

struct FitMessage {
  FitStatus status;
  std::string_view text;  // CP437
};

// Statuses the engines raise themselves and the evaluator's table does not
// know; the engines' others share the evaluator's text of their number.
constexpr FitMessage kFitMessages[] = {
    {EngineStatus(fitstatus::kNoOrdinates),
     "Toutes les ordonnees sont nulles : distance relative indefinie"_cp},
};

}  // namespace

std::string FitStatusText(FitStatus status) {
  for (const FitMessage& m : kFitMessages)
    if (m.status == status) return std::string(m.text);
  return RuntimeErrorText(status.number);
}

}  // namespace korvelan
