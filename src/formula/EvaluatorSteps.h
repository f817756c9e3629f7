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

// Kinds 0 .. kFirstFusedKind-1 are the StepKind of the same value, with one
// difference: kEnd (0) ends steps after which the stack does not hold
// exactly one value (error 20); after the others comes kFinish.
enum class EvaluatorKind : uint8_t {
  kFinish = 64,  // the end, with the one value on the stack
  // A function and the operator on the stack after it: "EXP", "*".
  kSinAdd,
  kSinSubtract,
  kSinMultiply,
  kSinDivide,
  kCosAdd,
  kCosSubtract,
  kCosMultiply,
  kCosDivide,
  kExpAdd,
  kExpSubtract,
  kExpMultiply,
  kExpDivide,
  kLnAdd,
  kLnSubtract,
  kLnMultiply,
  kLnDivide,
  kSqrtAdd,
  kSqrtSubtract,
  kSqrtMultiply,
  kSqrtDivide,
  // SIN, COS or EXP, then "*" and "+" on the stack: a sum of such terms.
  kSinMultiplyAdd,
  kCosMultiplyAdd,
  kExpMultiplyAdd,
  // "*" then "+" or "-" on the stack: the sum of products.
  kMultiplyAdd,
  kMultiplySubtract,
  // A push of a coefficient, then a coefficient times a variable: "A", "B * X".
  kPushCoefficientThenProduct,
  // A coefficient times a variable taken from a constant: "B * X", "0 -",
  // and the same after the push of a coefficient: "A", "B * X", "0 -".
  kConstantMinusProduct,
  kPushCoefficientThenConstantMinusProduct,
  // The last operator and the end: "+ C", end.
  kAddCoefficientFinish,
  kAddConstantFinish,
  kAddFinish,
  kSubtractFinish,
  kMultiplyFinish,
  kDivideFinish,
};
inline constexpr int kFirstFusedKind = static_cast<int>(EvaluatorKind::kFinish);
inline constexpr int kEvaluatorKinds = static_cast<int>(EvaluatorKind::kDivideFinish) + 1;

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
