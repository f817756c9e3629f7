#pragma once
// How deep the stack goes over prepared steps, for either form's steps: the
// evaluators size their stacks with it and the end of the evaluator's steps
// says whether one value is left. Internal to formula/.

#include <algorithm>

#include "formula/CompiledFormula.h"

namespace korvelan {

// How a step changes the depth of the stack.
constexpr int DepthChange(StepKind kind) {
  const StepTraits& traits = TraitsOf(kind);
  if (traits.kind == StepClass::kPush || traits.kind == StepClass::kPair) return 1;
  if (traits.kind == StepClass::kOperator && traits.source == StepOperand::kNone) return -1;
  return 0;
}

// The depth after the steps, or -1 when they stop at a step that fails;
// and the deepest the stack goes, counting every step (those after one that
// fails too, which can only make the figure larger).
struct StackDepths {
  int final = 0;
  int deepest = 0;
};
template <typename StepType>
StackDepths DepthsOfSteps(const StepType* steps, int count) {
  StackDepths depths;
  int depth = 0;
  bool fails = false;
  for (int i = 0; i < count; ++i) {
    fails = fails || steps[i].kind == StepKind::kNoOperation;
    depth += DepthChange(steps[i].kind);
    depths.deepest = std::max(depths.deepest, depth);
  }
  depths.final = fails ? -1 : depth;
  return depths;
}

}  // namespace korvelan
