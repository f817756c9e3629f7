#pragma once
// The evaluator's own form of the prepared steps: the steps of the compiled
// formula (StepKind, read by the gradient evaluation too) with the most
// frequent neighbours fused into one step, so that the evaluator takes one
// jump where the steps take two or three, and with the depth of the stack
// at the end known. PrepareEvaluatorSteps derives them from the steps after every
// preparation; a fused step does exactly what its steps do one after the
// other, errors included, in the same order.

#include <cstdint>

namespace korvelan {

struct CompiledFormula;

// The number of kinds of the prepared steps (StepKind), and of all the
// evaluator's kinds, counted from the list.
inline constexpr int kStepKinds = 0
#define KORVELAN_STEP(kind, ...) +1
#define KORVELAN_FUSED_STEP(kind, handler)
#include "formula/StepKinds.def"
    ;
inline constexpr int kEvaluatorKinds = 0
#define KORVELAN_STEP(kind, ...) +1
#define KORVELAN_FUSED_STEP(kind, handler) +1
#include "formula/StepKinds.def"
    ;

// Kinds 0 .. kFirstFusedKind-1 are the StepKind of the same value, with one
// difference: kEnd (0) ends steps after which the stack does not hold
// exactly one value (error 20); after the others comes kFinish. The fused
// kinds follow, as StepKinds.def lists them.
enum class EvaluatorKind : uint8_t {
  kLastOfStepKinds = kStepKinds - 1,  // the last StepKind (kSqrt)
#define KORVELAN_STEP(kind, ...)
#define KORVELAN_FUSED_STEP(kind, handler) kind,
#include "formula/StepKinds.def"
};
inline constexpr int kFirstFusedKind = kStepKinds;
static_assert(static_cast<int>(EvaluatorKind::kFinish) == kFirstFusedKind);
static_assert(kEvaluatorKinds <= 256, "a kind is one byte");

// Eight bytes, one load. `argument` and `second` as in Step; a fused step
// with more operands has them in `third` and `fourth`.
struct alignas(8) EvaluatorStep {
  EvaluatorKind kind{};
  uint8_t argument = 0;
  uint8_t second = 0;
  uint8_t third = 0;
  uint8_t fourth = 0;
};

// Fills formula.EvaluatorSteps from formula.Steps (PrepareCompiledFormula
// calls it last).
void PrepareEvaluatorSteps(CompiledFormula& formula);

}  // namespace korvelan
