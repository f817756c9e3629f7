// From the steps of the compiled formula to the evaluator's own steps: a
// copy in which two neighbouring steps of a frequent shape become one, and
// the end says whether the stack holds exactly one value. The steps are
// read in order and each is fused at most once, so the fused steps do the
// same operations in the same order as the steps.

#include "formula/EvaluatorSteps.h"

#include <algorithm>

#include "formula/CompiledFormula.h"
#include "formula/StepDepths.h"

namespace korvelan {

namespace {

EvaluatorKind Same(StepKind kind) {
  return static_cast<EvaluatorKind>(kind);
}

EvaluatorKind Shifted(EvaluatorKind first, int by) {
  return static_cast<EvaluatorKind>(static_cast<int>(first) + by);
}

// The first of the four steps of a function with an operator after it
// (+ - * /), or kFinish when the function has none.
EvaluatorKind FunctionWithOperator(StepKind function) {
  switch (function) {
    case StepKind::kSin:
      return EvaluatorKind::kSinAdd;
    case StepKind::kCos:
      return EvaluatorKind::kCosAdd;
    case StepKind::kExp:
      return EvaluatorKind::kExpAdd;
    case StepKind::kLn:
      return EvaluatorKind::kLnAdd;
    case StepKind::kSqrt:
      return EvaluatorKind::kSqrtAdd;
    default:
      return EvaluatorKind::kFinish;
  }
}

bool IsStackOperatorBelowPower(StepKind kind) {
  return kind >= StepKind::kAdd && kind <= StepKind::kDivide;
}

// The last step fused with the end, or kFinish for a step that has none.
EvaluatorKind WithFinish(StepKind kind) {
  switch (kind) {
    case StepKind::kAddCoefficient:
      return EvaluatorKind::kAddCoefficientFinish;
    case StepKind::kAddConstant:
      return EvaluatorKind::kAddConstantFinish;
    case StepKind::kAdd:
      return EvaluatorKind::kAddFinish;
    case StepKind::kSubtract:
      return EvaluatorKind::kSubtractFinish;
    case StepKind::kMultiply:
      return EvaluatorKind::kMultiplyFinish;
    case StepKind::kDivide:
      return EvaluatorKind::kDivideFinish;
    default:
      return EvaluatorKind::kFinish;
  }
}

// The fused step of a function followed by "*" and "+", or kFinish.
EvaluatorKind FunctionWithMultiplyAdd(StepKind function) {
  switch (function) {
    case StepKind::kSin:
      return EvaluatorKind::kSinMultiplyAdd;
    case StepKind::kCos:
      return EvaluatorKind::kCosMultiplyAdd;
    case StepKind::kExp:
      return EvaluatorKind::kExpMultiplyAdd;
    default:
      return EvaluatorKind::kFinish;
  }
}

// The step made of steps[i] and the `steps` - 1 after it (kFinish: none),
// with its operands in `fused`.
EvaluatorKind Fuse(const CompiledFormula& formula, int i, EvaluatorStep& fused, int& steps) {
  const int count = formula.StepCount;
  if (i + 1 >= count) return EvaluatorKind::kFinish;
  const Step& step = formula.Steps[i];
  const Step& next = formula.Steps[i + 1];
  fused = {EvaluatorKind::kFinish, step.argument, step.second, 0, 0};
  steps = 3;
  if (FunctionWithMultiplyAdd(step.kind) != EvaluatorKind::kFinish &&
      next.kind == StepKind::kMultiply && i + 2 < count &&
      formula.Steps[i + 2].kind == StepKind::kAdd)
    return FunctionWithMultiplyAdd(step.kind);
  steps = 2;
  if (step.kind == StepKind::kCoefficientMultiplyVariable &&
      next.kind == StepKind::kSubtractFromConstant) {
    fused.third = next.argument;
    return EvaluatorKind::kConstantMinusProduct;
  }
  if (step.kind == StepKind::kPushCoefficient &&
      next.kind == StepKind::kCoefficientMultiplyVariable) {
    fused.second = next.argument;
    fused.third = next.second;
    if (i + 2 < count && formula.Steps[i + 2].kind == StepKind::kSubtractFromConstant) {
      fused.fourth = formula.Steps[i + 2].argument;
      steps = 3;
      return EvaluatorKind::kPushCoefficientThenConstantMinusProduct;
    }
    return EvaluatorKind::kPushCoefficientThenProduct;
  }
  if (FunctionWithOperator(step.kind) != EvaluatorKind::kFinish &&
      IsStackOperatorBelowPower(next.kind)) {
    return Shifted(FunctionWithOperator(step.kind),
                   static_cast<int>(next.kind) - static_cast<int>(StepKind::kAdd));
  }
  if (step.kind == StepKind::kMultiply && next.kind == StepKind::kAdd)
    return EvaluatorKind::kMultiplyAdd;
  if (step.kind == StepKind::kMultiply && next.kind == StepKind::kSubtract)
    return EvaluatorKind::kMultiplySubtract;
  return EvaluatorKind::kFinish;
}

}  // namespace

void PrepareEvaluatorSteps(CompiledFormula& formula) {
  const int count = formula.StepCount;
  const StackDepths depths = DepthsOfSteps(formula.Steps.data(), formula.StepCount);
  const int final_depth = depths.final;
  formula.StackDepth = static_cast<int16_t>(depths.deepest);
  int out = 0;
  auto end_with = [&](EvaluatorKind kind) { formula.EvaluatorSteps[out] = {kind, 0, 0, 0, 0}; };
  for (int i = 0; i < count; ++i) {
    const Step& step = formula.Steps[i];
    EvaluatorStep fused;
    int steps = 1;
    const EvaluatorKind kind = Fuse(formula, i, fused, steps);
    if (kind != EvaluatorKind::kFinish) {
      fused.kind = kind;
      formula.EvaluatorSteps[out++] = fused;
      i += steps - 1;
      continue;
    }
    if (i + 1 == count && final_depth == 1 && WithFinish(step.kind) != EvaluatorKind::kFinish) {
      formula.EvaluatorSteps[out++] = {WithFinish(step.kind), step.argument, step.second, 0, 0};
      return end_with(EvaluatorKind::kFinish);
    }
    formula.EvaluatorSteps[out++] = {Same(step.kind), step.argument, step.second, 0, 0};
  }
  end_with(final_depth == 1 ? EvaluatorKind::kFinish : Same(StepKind::kEnd));
}

}  // namespace korvelan
