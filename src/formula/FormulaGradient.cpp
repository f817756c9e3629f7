// The gradient evaluation of one point: the evaluator's steps, one by one,
// on dual numbers, through the shared operations of DualOperations.h.

#include "formula/FormulaGradient.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <type_traits>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/DualNumber.h"
#include "formula/DualOperations.h"
#include "formula/MathOperations.h"
#include "formula/WideFormula.h"
#include "formula/WideOperations.h"
#include "platform/Real6.h"

namespace korvelan {

namespace {

using namespace runtime_error;

// The powers of one evaluation, remembered as the evaluator remembers them:
// (A+B*X+C*X**2)/(1+D*X+E*X**2) takes X**2 and its logarithm once.
template <typename Rules>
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
    const double r = DirectPower<Rules>{}(a, b, error, ln_a, have_ln);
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

// The letters as the steps name them (the program's A..F, X, Y, Z; the wide
// form's coefficients and X) as duals, and the constants of the formula.
template <typename Rules, int K>
struct Operands {
  std::array<double, Rules::kLetters> values;
  std::array<int8_t, Rules::kLetters> slot;  // the part carried for the letter, -1 none
  const double* constants;

  KORVELAN_INLINE Dual<K> Letter(int index) const {
    Dual<K> d;
    d.value = values[index];
    const int s = slot[index];
    KORVELAN_EACH_PART
    for (int p = 0; p < K; ++p) d.partial[p] = p == s ? 1 : 0;
    d.depends = static_cast<PartMask<K>>(s >= 0 ? PartMask<K>{1} << s : 0u);
    return d;
  }

  // The operand of a step other than a function; a letter is checked first
  // (false: error 21).
  KORVELAN_INLINE bool Read(StepOperand source, int index, Dual<K>& operand) const {
    if (source == StepOperand::kConstant) {
      operand = DualConstant<K>(constants[index]);
      return true;
    }
    if (!Rules::Usable(values[index])) return false;
    operand = Letter(index);
    return true;
  }
};

// The stack below the top: fixed for the program's form, a buffer of the
// thread's as deep as the formula needs for the wide form.
template <int K>
struct BelowTop {
  std::array<Dual<K>, kMaxCodes + 1> slots;
  Dual<K>* data() { return slots.data(); }
  explicit BelowTop(const CompiledFormula&) {}
  static int StepCount(const CompiledFormula& formula) {
    return std::clamp<int>(formula.StepCount, 0, kMaxCodes);
  }
};
template <int K>
struct WideBelowTop {
  Dual<K>* slots;
  Dual<K>* data() { return slots; }
  explicit WideBelowTop(const WideFormula& formula) {
    thread_local std::vector<Dual<K>> buffer;
    const size_t needed = static_cast<size_t>(std::max(formula.StackDepth, 1)) + 1;
    if (buffer.size() < needed) buffer.resize(needed);
    slots = buffer.data();
  }
  static int StepCount(const WideFormula& formula) {
    return std::clamp<int>(formula.StepCount, 0, static_cast<int>(formula.Steps.size()) - 1);
  }
};
template <typename Formula, int K>
using BelowTopOf =
    std::conditional_t<std::is_same_v<Formula, CompiledFormula>, BelowTop<K>, WideBelowTop<K>>;

// Runs the steps; on a run-time error gives false with `error` set. The top
// of the stack is kept apart from the values below it, below[0..depth-1).
template <typename Rules, int K, typename Formula>
bool RunSteps(const Formula& formula, const Operands<Rules, K>& operands, Dual<K>& result,
              int16_t& error) {
  using Below = BelowTopOf<Formula, K>;
  const int steps = Below::StepCount(formula);
  Below stack(formula);
  Dual<K>* const below = stack.data();
  Dual<K> top = DualConstant<K>(0);
  int depth = 0;
  PowerMemory<Rules> powers;
  const auto push = [&](const Dual<K>& d) {
    if (depth > 0) below[depth - 1] = top;
    top = d;
    ++depth;
  };
  for (int i = 0; i < steps; ++i) {
    const auto step = formula.Steps[static_cast<size_t>(i)];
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
        if (!ApplyFunctionDual<Rules>(step.argument, top, error)) return false;
        continue;
      case StepClass::kPush:
        if (traits.source == StepOperand::kConstant) {
          push(DualConstant<K>(operands.constants[step.argument]));
        } else {
          if (!Rules::Usable(operands.values[step.argument])) {
            error = kOverflow;
            return false;
          }
          push(operands.Letter(step.argument));
        }
        continue;
      case StepClass::kPair:
        // The left letter is pushed, then the step runs as a fused one.
        if (!Rules::Usable(operands.values[step.argument])) {
          error = kOverflow;
          return false;
        }
        push(operands.Letter(step.argument));
        if (!operands.Read(traits.source, step.second, operand)) {
          error = kOverflow;
          return false;
        }
        top = OperateDual<Rules>(traits.op, top, operand, powers, operator_error);
        break;
      case StepClass::kOperator:
      case StepClass::kReversed:
        if (traits.source == StepOperand::kNone) {
          if (depth < 2) {
            error = kNoOperation;
            return false;
          }
          top = OperateDual<Rules>(traits.op, below[depth - 2], top, powers, operator_error);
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
          top = traits.kind == StepClass::kReversed
                    ? OperateDual<Rules>(traits.op, constant, top, powers, operator_error)
                    : OperateDual<Rules>(traits.op, top, constant, powers, operator_error);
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
        top = OperateDual<Rules>(traits.op, top, operand, powers, operator_error);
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
  if (!SettleResultDual<Rules>(result)) {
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
  Operands<ProgramRules, K> operands;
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

namespace {

// The wide form's evaluation carrying K parts, K at least the number of
// distinct wanted coefficients: slot[k] is the part of coefficient k.
template <int K>
int16_t WideWithParts(const WideFormula& formula, double x, std::span<const double> p,
                      std::span<const size_t> wanted, const std::array<int8_t, kWideLetters>& slot,
                      double& value, std::span<double> partials) {
  Operands<WideRules, K> operands;
  operands.constants = formula.Constants.data();
  operands.values.fill(0);
  std::copy_n(p.begin(), formula.CoefficientCount(), operands.values.begin());
  operands.values[kWideLetterX] = x;
  operands.slot = slot;
  Dual<K> result;
  int16_t error = 0;
  if (!RunSteps(formula, operands, result, error)) return error;
  value = result.value;
  for (size_t c = 0; c < wanted.size(); ++c) {
    const int s = wanted[c] < formula.CoefficientCount() ? slot[wanted[c]] : -1;
    partials[c] = s >= 0 ? result.partial[static_cast<size_t>(s)] : 0;
    if (!std::isfinite(partials[c])) {
      std::fill_n(partials.begin(), wanted.size(), 0.0);
      return kDerivativeUndefined;
    }
  }
  return 0;
}

}  // namespace

int16_t EvaluateWideGradient(const WideFormula& formula, double x, std::span<const double> p,
                             std::span<const size_t> wanted, double& value,
                             std::span<double> partials) {
  if (p.size() < formula.CoefficientCount() || partials.size() < wanted.size()) return kNoOperation;
  const WideParts parts = WidePartsOf(formula, wanted);
  const std::array<int8_t, kWideLetters>& slot = parts.slot;
  return WithCarriedParts(parts.count, [&]<int K>() {
    return WideWithParts<K>(formula, x, p, wanted, slot, value, partials);
  });
}

int16_t EvaluateWide(const WideFormula& formula, double x, std::span<const double> p,
                     double& value) {
  return EvaluateWideGradient(formula, x, p, {}, value, {});
}

}  // namespace korvelan
