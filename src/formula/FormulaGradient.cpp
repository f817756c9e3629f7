// The gradient evaluation of one point: the evaluator's steps, one by one,
// on dual numbers, through the shared operations of DualOperations.h.

#include "formula/FormulaGradient.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "formula/CompiledFormula.h"
#include "formula/DualNumber.h"
#include "formula/DualOperations.h"
#include "formula/MathOperations.h"
#include "platform/Real6.h"

namespace korvelan {

namespace {

using namespace runtime_error;

// The powers of one evaluation, remembered as the evaluator remembers them:
// (A+B*X+C*X**2)/(1+D*X+E*X**2) takes X**2 and its logarithm once.
class PowerMemory {
 public:
  // a**b as DirectPower computes it, and ln|a| when it took it.
  double operator()(double a, double b, int16_t& error, double& ln_a, bool& have_ln) {
    for (int i = 0; i < count_; ++i) {
      if (entries_[i].a == a && entries_[i].b == b) {
        ln_a = entries_[i].ln_a;
        have_ln = entries_[i].have_ln;
        return entries_[i].r;
      }
    }
    const double r = DirectPower{}(a, b, error, ln_a, have_ln);
    if (error == 0) {
      entries_[next_] = {a, b, r, ln_a, have_ln};
      next_ = (next_ + 1) % kSize;
      if (count_ < kSize) ++count_;
    }
    return r;
  }

 private:
  static constexpr int kSize = 4;
  struct Entry {
    double a, b, r, ln_a;
    bool have_ln;
  };
  int count_ = 0;
  int next_ = 0;
  Entry entries_[kSize];
};

// The letters A..F, X, Y, Z (as the steps name them) as duals, and the
// constants of the formula.
template <int K>
struct Operands {
  std::array<double, 9> values;
  std::array<int8_t, 9> slot;  // the part carried for the letter, -1 none
  const double* constants;

  KORVELAN_INLINE Dual<K> Letter(int index) const {
    Dual<K> d;
    d.value = values[index];
    const int s = slot[index];
    KORVELAN_EACH_PART
    for (int p = 0; p < K; ++p) d.partial[p] = p == s ? 1 : 0;
    d.depends = static_cast<uint8_t>(s >= 0 ? 1u << s : 0u);
    return d;
  }

  // The operand of a step other than a function; a letter is checked first
  // (false: error 21).
  KORVELAN_INLINE bool Read(StepOperand source, int index, Dual<K>& operand) const {
    if (source == StepOperand::kConstant) {
      operand = DualConstant<K>(constants[index]);
      return true;
    }
    if (!WithinReal6Range(values[index])) return false;
    operand = Letter(index);
    return true;
  }
};

// Runs the steps; on a run-time error gives false with `error` set. The top
// of the stack is kept apart from the values below it, below[0..depth-1).
template <int K>
bool RunSteps(const CompiledFormula& formula, const Operands<K>& operands, Dual<K>& result,
              int16_t& error) {
  const int steps = std::clamp<int>(formula.StepCount, 0, kMaxCodes);
  std::array<Dual<K>, kMaxCodes + 1> below;
  Dual<K> top = DualConstant<K>(0);
  int depth = 0;
  PowerMemory powers;
  const auto push = [&](const Dual<K>& d) {
    if (depth > 0) below[depth - 1] = top;
    top = d;
    ++depth;
  };
  for (int i = 0; i < steps; ++i) {
    const Step step = formula.Steps[i];
    const StepTraits traits = kStepTraits[static_cast<int>(step.kind)];
    int16_t operator_error = 0;
    Dual<K> operand;
    switch (traits.kind) {
      case StepClass::kInvalid:
        error = kNoOperation;
        return false;
      case StepClass::kFunction:
        if (depth == 0) {
          error = kNoOperation;
          return false;
        }
        if (!ApplyFunctionDual(step.argument, top, error)) return false;
        continue;
      case StepClass::kPush:
        if (traits.source == StepOperand::kConstant) {
          push(DualConstant<K>(operands.constants[step.argument]));
        } else {
          if (!WithinReal6Range(operands.values[step.argument])) {
            error = kOverflow;
            return false;
          }
          push(operands.Letter(step.argument));
        }
        continue;
      case StepClass::kPair:
        // The left letter is pushed, then the step runs as a fused one.
        if (!WithinReal6Range(operands.values[step.argument])) {
          error = kOverflow;
          return false;
        }
        push(operands.Letter(step.argument));
        if (!operands.Read(traits.source, step.second, operand)) {
          error = kOverflow;
          return false;
        }
        top = OperateDual(traits.op, top, operand, powers, operator_error);
        break;
      case StepClass::kOperator:
        if (traits.source == StepOperand::kNone) {
          if (depth < 2) {
            error = kNoOperation;
            return false;
          }
          top = OperateDual(traits.op, below[depth - 2], top, powers, operator_error);
          --depth;
          break;
        }
        if (traits.source == StepOperand::kConstant) {
          // Its own path, so that the constant's zero partials are known
          // where the operator is compiled.
          if (depth < 1) {
            error = kNoOperation;
            return false;
          }
          const Dual<K> constant = DualConstant<K>(operands.constants[step.argument]);
          top = traits.reversed ? OperateDual(traits.op, constant, top, powers, operator_error)
                                : OperateDual(traits.op, top, constant, powers, operator_error);
          break;
        }
        if (!operands.Read(traits.source, step.argument, operand)) {
          error = kOverflow;
          return false;
        }
        if (depth < 1) {
          error = kNoOperation;
          return false;
        }
        top = OperateDual(traits.op, top, operand, powers, operator_error);
        break;
    }
    if (operator_error != 0) {
      error = operator_error;
      return false;
    }
  }
  // Exactly one value must remain; below 1E-36 it is 0, beyond 1E36 error 21.
  if (depth != 1) {
    error = kStack;
    return false;
  }
  result = top;
  if (!SettleResultDual(result)) {
    error = kOverflow;
    return false;
  }
  return true;
}

// The value block of a caller that passes none.
constexpr double kNoBlock[6] = {};

// The evaluation carrying the K wanted parts; part_of[s] is the part (0 X,
// 1..6 A..F) carried in slot s.
template <int K>
FormulaGradient GradientWithSlots(const CompiledFormula& formula, double x, const double* block,
                                  const std::array<int, kDualParts>& part_of, int16_t& error) {
  Operands<K> operands;
  operands.constants = formula.Constants.data();
  for (int k = 0; k < 6; ++k) operands.values[k] = block[k];
  operands.values[kStepLetterX] = x;
  // F is evaluated with y = z = 0, which do not vary.
  operands.values[kStepLetterY] = 0;
  operands.values[kStepLetterZ] = 0;
  operands.slot.fill(-1);
  KORVELAN_EACH_PART
  for (int s = 0; s < K; ++s)
    operands.slot[part_of[s] == kXPartial ? kStepLetterX : part_of[s] - 1] = static_cast<int8_t>(s);

  Dual<K> result;
  if (!RunSteps(formula, operands, result, error)) return {};

  FormulaGradient gradient;
  gradient.value = result.value;
  KORVELAN_EACH_PART
  for (int s = 0; s < K; ++s) {
    const double partial = result.partial[s];
    if (!std::isfinite(partial)) {
      error = kDerivativeUndefined;
      gradient.coefficient.fill(0);
      gradient.x = 0;
      return gradient;
    }
    if (part_of[s] == kXPartial) {
      gradient.x = partial;
    } else {
      gradient.coefficient[part_of[s]] = partial;
    }
  }
  return gradient;
}

}  // namespace

FormulaGradient EvaluateFormulaGradient(const CompiledFormula& formula, int16_t selector, double x,
                                        const double* block, PartialMask wanted, int16_t& error) {
  error = 0;
  if (selector != 0) {
    error = kDerivative;
    return {};
  }
  if (block == nullptr) block = kNoBlock;
  const WantedParts parts = PartsOf(wanted);
  const std::array<int, kDualParts>& part_of = parts.part_of;
  switch (parts.count) {
    case 0:
      return GradientWithSlots<0>(formula, x, block, part_of, error);
    case 1:
      return GradientWithSlots<1>(formula, x, block, part_of, error);
    case 2:
      return GradientWithSlots<2>(formula, x, block, part_of, error);
    case 3:
      return GradientWithSlots<3>(formula, x, block, part_of, error);
    case 4:
      return GradientWithSlots<4>(formula, x, block, part_of, error);
    case 5:
      return GradientWithSlots<5>(formula, x, block, part_of, error);
    case 6:
      return GradientWithSlots<6>(formula, x, block, part_of, error);
    default:
      return GradientWithSlots<7>(formula, x, block, part_of, error);
  }
}

FormulaGradient EvaluateFormulaGradient(const CompiledFormula& formula, int16_t selector, double x,
                                        const double* block, int16_t& error) {
  return EvaluateFormulaGradient(formula, selector, x, block, kAllPartials, error);
}

}  // namespace korvelan
