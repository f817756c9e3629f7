#pragma once
// What a fit or its statistics report, as a kind and a number. The numbers
// of the different kinds overlap (the evaluator's 21 is an overflow in F,
// the engines' 21 one in their own arithmetic); the kind tells them apart,
// the number is what the screens and the files show.

#include <cstdint>

#include "fit/FitModel.h"

namespace korvelan {

enum class StatusKind : uint8_t {
  kEngine,      // a fitstatus number: the engine's own verdict
  kEvaluation,  // the evaluator's number: F or a derivative has no value
  kStatistics,  // a statstatus number: what kept figures from being given
};

struct FitStatus {
  StatusKind kind = StatusKind::kEngine;
  int16_t number = fitstatus::kNotRun;
  friend constexpr bool operator==(const FitStatus&, const FitStatus&) = default;
};

constexpr FitStatus EngineStatus(int16_t number) {
  return {StatusKind::kEngine, number};
}
constexpr FitStatus EvaluationStatus(int16_t number) {
  return {StatusKind::kEvaluation, number};
}
constexpr FitStatus StatisticsStatus(int16_t number) {
  return {StatusKind::kStatistics, number};
}

constexpr bool IsConverged(FitStatus status) {
  return status == EngineStatus(fitstatus::kConverged);
}
constexpr bool IsDoubtful(FitStatus status) {
  return status == EngineStatus(fitstatus::kDoubtful);
}
// Converged or doubtful: the coefficients are a result; any other status is
// fatal.
constexpr bool IsUsable(FitStatus status) {
  return IsConverged(status) || IsDoubtful(status);
}

}  // namespace korvelan
