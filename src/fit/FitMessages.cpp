#include "fit/FitMessages.h"

#include <string_view>

#include "fit/FitModel.h"
#include "formula/Evaluator.h"
#include "platform/Cp437.h"

namespace korvelan {

namespace {

struct FitMessage {
  int16_t status;
  std::string_view text;  // CP437
};

// Statuses the fit raises itself and the evaluator's table does not know.
constexpr FitMessage kFitMessages[] = {
    {fitstatus::kNoOrdinates, "Toutes les ordonnees sont nulles : distance relative indefinie"_cp},
};

}  // namespace

std::string FitStatusText(int16_t status) {
  for (const FitMessage& m : kFitMessages)
    if (m.status == status) return std::string(m.text);
  return RuntimeErrorText(status);
}

}  // namespace korvelan
