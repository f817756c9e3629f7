// The gradient evaluation: the evaluator's steps, one by one, on dual
// numbers. Every value is computed by the very operation the evaluator uses
// (MathOperations), in the evaluator's order of checks, so values and error
// numbers are the evaluator's; the derivative of each operation stands next
// to it here.

#include "formula/FormulaGradient.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "formula/CompiledFormula.h"
#include "formula/DualNumber.h"
#include "formula/MathOperations.h"
#include "platform/Real6.h"

namespace korvelan {

namespace {

using namespace runtime_error;

constexpr double kLn10 = 2.302585092994045684;
constexpr int kXPartial = 0;  // the Dual slot of X; A..F are slots 1..6

// --- The five operators: value as the evaluator computes it, then its
// --- derivative.

template <int K>
KORVELAN_INLINE Dual<K> AddDual(const Dual<K>& a, const Dual<K>& b, int16_t& error) {
  const double r = AddValues(a.value, b.value, error);
  return DualCombine(a, b, r, 1, 1);
}

template <int K>
KORVELAN_INLINE Dual<K> SubtractDual(const Dual<K>& a, const Dual<K>& b, int16_t& error) {
  const double r = SubtractValues(a.value, b.value, error);
  return DualCombine(a, b, r, 1, -1);
}

// A product of two non-zero values that comes out 0 is the guard's "below
// 1E-36": a constant.
template <int K>
KORVELAN_INLINE Dual<K> MultiplyDual(const Dual<K>& a, const Dual<K>& b, int16_t& error) {
  const double r = MultiplyValues(a.value, b.value, error);
  if (r == 0 && a.value != 0 && b.value != 0) return DualCombine(a, b, r, 0, 0);
  return DualCombine(a, b, r, b.value, a.value);
}

// d(a/b) = da / b - (a/b) db / b.
template <int K>
KORVELAN_INLINE Dual<K> DivideDual(const Dual<K>& a, const Dual<K>& b, int16_t& error) {
  const double r = DivideValues(a.value, b.value, error);
  if (error != 0) return a;
  if (r == 0 && a.value != 0) return DualCombine(a, b, r, 0, 0);
  return DualCombine(a, b, r, 1 / b.value, -r / b.value);
}

// The powers of one evaluation, remembered as the evaluator remembers them:
// (A+B*X+C*X**2)/(1+D*X+E*X**2) takes X**2 and its logarithm once.
class PowerMemory {
 public:
  // a**b as PowerThrough computes it, and ln|a| when it took it.
  double Power(double a, double b, int16_t& error, double& ln_a, bool& have_ln) {
    for (int i = 0; i < count_; ++i) {
      if (entries_[i].a == a && entries_[i].b == b) {
        ln_a = entries_[i].ln_a;
        have_ln = entries_[i].have_ln;
        return entries_[i].r;
      }
    }
    have_ln = false;
    const double r = PowerThrough(a, b, error, [&](double m) {
      ln_a = std::log(m);
      have_ln = true;
      return ln_a;
    });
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

// a**b = e^(b ln|a|) keeps its rule: d = a**b (db ln|a| + b da / a). 0**b
// and a result that the exponential's -80 bound makes 0 are constants; with
// a < 0 the exponent may only take whole values, so nothing along it has a
// derivative.
template <int K>
KORVELAN_INLINE Dual<K> PowerDual(const Dual<K>& a, const Dual<K>& b, PowerMemory& memory,
                                  int16_t& error) {
  // The logarithm the power takes (of |a|) serves the slope along b too.
  double ln_a = 0;
  bool have_ln = false;
  const double r = memory.Power(a.value, b.value, error, ln_a, have_ln);
  if (error != 0) return a;
  if (a.value == 0 || r == 0) return DualCombine(a, b, r, 0, 0);
  // A constant exponent (X**2) needs no slope along it: its zero partials
  // contribute nothing whatever the slope.
  bool b_moves = false;
  for (int p = 0; p < K; ++p) b_moves |= b.partial[p] != 0;
  double slope_b = 0;
  if (b_moves) slope_b = r * (have_ln ? ln_a : std::log(std::fabs(a.value)));
  Dual<K> d = DualCombine(a, b, r, r * b.value / a.value, slope_b);
  if (a.value < 0)
    for (int p = 0; p < K; ++p)
      if (b.DependsOn(p)) d.partial[p] = kNoDerivative;
  return d;
}

// Operator `op` (code order: + - * / **), inline.
template <int K>
KORVELAN_INLINE Dual<K> OperateDual(int op, const Dual<K>& a, const Dual<K>& b, PowerMemory& memory,
                                    int16_t& error) {
  switch (op) {
    case 0:
      return AddDual(a, b, error);
    case 1:
      return SubtractDual(a, b, error);
    case 2:
      return MultiplyDual(a, b, error);
    case 3:
      return DivideDual(a, b, error);
    default:
      return PowerDual(a, b, memory, error);
  }
}

// --- The 26 functions: how each one's derivative is taken. A smooth
// --- function gives its slope f'(t) from t and r = f(t); a piecewise
// --- constant one says where it jumps; ABS has its corner.

enum class Shape : uint8_t { kSmooth, kCorner, kSteps };

struct FunctionDerivative {
  Shape shape;
  double (*slope)(double t, double r);  // kSmooth, kCorner: f'(t) away from the corner
  bool (*jumps_at)(double t);           // kSteps: true where f jumps
};

constexpr bool NowhereSpecial(double) {
  return false;
}
// INT, AINT: cut toward zero, so 0 lies inside the step (-1, 1).
bool AtNonZeroWhole(double t) {
  return t != 0 && t == std::trunc(t);
}
// ANINT cuts t + 0.5, computed as ANINT computes it.
bool AtAnintStep(double t) {
  return AtNonZeroWhole(t + 0.5);
}
// FACT is 1 on [0, 2), then a step at every whole number.
bool AtFactorialStep(double t) {
  return t >= 2 && t == std::trunc(t);
}
bool AtZero(double t) {
  return t == 0;
}

double NoSlope(double, double) {
  return 0;
}
double TanhSlope(double t, double) {
  const double sum = std::exp(t) + std::exp(-t);
  return 4 / (sum * sum);
}
double CotanhSlope(double t, double) {
  const double difference = std::exp(t) - std::exp(-t);
  return -4 / (difference * difference);
}
// An infinite slope at the ends of the domain (ASIN, ACOS at +-1, ACOSH at 1,
// SQRT at 0) leaves no derivative.
double ArcSineSlope(double t, double) {
  return 1 / std::sqrt((1 - t) * (1 + t));
}

constexpr FunctionDerivative Smooth(double (*slope)(double, double)) {
  return {Shape::kSmooth, slope, NowhereSpecial};
}
constexpr FunctionDerivative Steps(bool (*jumps_at)(double)) {
  return {Shape::kSteps, NoSlope, jumps_at};
}

// FunctionNames order.
const FunctionDerivative kFunctionDerivatives[] = {
    Smooth([](double t, double) { return std::cos(t); }),                       // SIN
    Smooth([](double t, double) { return -std::sin(t); }),                      // COS
    Smooth([](double t, double) { return 1 / std::pow(std::cos(t), 2); }),      // TAN = sin/cos
    Smooth([](double t, double) { return (std::exp(t) + std::exp(-t)) / 2; }),  // SINH
    Smooth([](double t, double) { return (std::exp(t) - std::exp(-t)) / 2; }),  // COSH
    Smooth(TanhSlope),                                                          // TANH
    Smooth(ArcSineSlope),                                                       // ASIN
    Smooth([](double t, double r) { return -ArcSineSlope(t, r); }),             // ACOS
    Smooth([](double t, double) { return 1 / (1 + t * t); }),                   // ATAN
    Smooth([](double t, double) { return 1 / std::sqrt(t * t + 1); }),          // ASINH
    Smooth([](double t, double) { return 1 / std::sqrt((t - 1) * (t + 1)); }),  // ACOSH
    Smooth([](double t, double) { return 2 / ((1 - t) * (1 + t)); }),        // ATANH, twice atanh
    Smooth([](double, double r) { return r; }),                              // EXP (0 below -80)
    Smooth([](double t, double) { return 1 / t; }),                          // LN
    Smooth([](double t, double) { return 1 / (t * kLn10); }),                // LOG = ln / ln 10
    Smooth([](double, double r) { return 0.5 / r; }),                        // SQRT
    Smooth([](double t, double) { return -1 / std::pow(std::sin(t), 2); }),  // COTAN = cos/sin
    Smooth(CotanhSlope),                                                     // COTANH
    Steps(AtNonZeroWhole),                                                   // INT
    {Shape::kCorner, [](double t, double) { return t < 0 ? -1.0 : 1.0; }, AtZero},  // ABS
    Steps(AtAnintStep),                                                             // ANINT
    Steps(AtZero),                                                                  // SIGN
    Steps(AtNonZeroWhole),                                                          // AINT
    Steps(AtFactorialStep),                                                         // FACT
    Steps(AtZero),                                                                  // NEG
    Steps(AtZero),                                                                  // POS
};
static_assert(std::size(kFunctionDerivatives) == kFunctionCount);

// A function of the top value with the evaluator's check after it: below
// 1E-36 the result is 0 (a constant rule), beyond 1E36 error 21, then the
// function's own error. A result that is 0 by itself keeps its slope.
template <int K>
bool ApplyFunctionDual(int function, Dual<K>& top, int16_t& error) {
  int16_t function_error = 0;
  const double computed = kMathFunctions[function](top.value, function_error);
  const double magnitude = std::fabs(computed);
  if (!(magnitude <= kHugeMagnitude) && !(magnitude < kTinyMagnitude)) {
    error = kOverflow;
    return false;
  }
  if (function_error != 0) {
    error = function_error;
    return false;
  }
  if (magnitude < kTinyMagnitude && computed != 0) {
    top = DualConstantRule(top, 0);
    return true;
  }
  const double r = magnitude < kTinyMagnitude ? 0 : computed;  // -0 becomes 0
  const FunctionDerivative& rule = kFunctionDerivatives[function];
  switch (rule.shape) {
    case Shape::kSmooth:
      top = DualChain(top, r, rule.slope(top.value, r));
      break;
    case Shape::kCorner:
      top = rule.jumps_at(top.value) ? DualCorner(top, r)
                                     : DualChain(top, r, rule.slope(top.value, r));
      break;
    case Shape::kSteps:
      top = rule.jumps_at(top.value) ? DualJump(top, r) : DualConstantRule(top, r);
      break;
  }
  return true;
}

// How each kind of step is run, decoded once from the kind.
enum class StepClass : uint8_t { kInvalid, kFunction, kPush, kOperator, kPair };
struct StepTraits {
  StepClass kind;
  StepOperand source;  // the operand read besides the stack
  int8_t op;           // 0..4, code order
  bool reversed;       // the operand is the left one
};
constexpr StepTraits TraitsOf(StepKind kind) {
  if (kind == StepKind::kEnd || kind == StepKind::kNoOperation)
    return {StepClass::kInvalid, StepOperand::kNone, 0, false};
  if (IsFunctionStep(kind)) return {StepClass::kFunction, StepOperand::kNone, 0, false};
  const StepOperand source = OperandOfStep(kind);
  if (IsPushStep(kind)) return {StepClass::kPush, source, 0, false};
  const auto op = static_cast<int8_t>(OperatorOfStep(kind));
  if (IsPairStep(kind)) return {StepClass::kPair, source, op, false};
  return {StepClass::kOperator, source, op, IsReversedStep(kind)};
}
constexpr auto kStepTraits = [] {
  std::array<StepTraits, kStepKinds> traits{};
  for (int k = 0; k < kStepKinds; ++k) traits[k] = TraitsOf(static_cast<StepKind>(k));
  return traits;
}();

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
bool RunSteps(const Operands<K>& operands, Dual<K>& result, int16_t& error) {
  const CompiledFormula& formula = TheCompiledFormula();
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
  const double magnitude = std::fabs(result.value);
  if (!(magnitude <= kHugeMagnitude)) {
    error = kOverflow;
    return false;
  }
  if (magnitude < kTinyMagnitude) {
    if (result.value != 0) result = DualConstantRule(result, 0);
    result.value = 0;  // -0 too
  }
  return true;
}

// The value block of a caller that passes none.
constexpr double kNoBlock[6] = {};

// The evaluation carrying the K wanted parts; part_of[s] is the part (0 X,
// 1..6 A..F) carried in slot s.
template <int K>
FormulaGradient GradientWithSlots(double x, const double* block,
                                  const std::array<int, kDualParts>& part_of, int16_t& error) {
  Operands<K> operands;
  operands.constants = TheCompiledFormula().Constants.data();
  for (int k = 0; k < 6; ++k) operands.values[k] = block[k];
  operands.values[kStepLetterX] = x;
  // F is evaluated with y = z = 0, which do not vary.
  operands.values[kStepLetterY] = 0;
  operands.values[kStepLetterZ] = 0;
  operands.slot.fill(-1);
  for (int s = 0; s < K; ++s)
    operands.slot[part_of[s] == kXPartial ? kStepLetterX : part_of[s] - 1] = static_cast<int8_t>(s);

  Dual<K> result;
  if (!RunSteps(operands, result, error)) return {};

  FormulaGradient gradient;
  gradient.value = result.value;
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

FormulaGradient EvaluateFormulaGradient(int16_t selector, double x, const double* block,
                                        PartialMask wanted, int16_t& error) {
  error = 0;
  if (selector != 0) {
    error = kDerivative;
    return {};
  }
  if (block == nullptr) block = kNoBlock;
  std::array<int, kDualParts> part_of{};
  int k = 0;
  for (int p = 0; p < kDualParts; ++p)
    if ((wanted >> p & 1) != 0) part_of[k++] = p;
  switch (k) {
    case 0:
      return GradientWithSlots<0>(x, block, part_of, error);
    case 1:
      return GradientWithSlots<1>(x, block, part_of, error);
    case 2:
      return GradientWithSlots<2>(x, block, part_of, error);
    case 3:
      return GradientWithSlots<3>(x, block, part_of, error);
    case 4:
      return GradientWithSlots<4>(x, block, part_of, error);
    case 5:
      return GradientWithSlots<5>(x, block, part_of, error);
    case 6:
      return GradientWithSlots<6>(x, block, part_of, error);
    default:
      return GradientWithSlots<7>(x, block, part_of, error);
  }
}

FormulaGradient EvaluateFormulaGradient(int16_t selector, double x, const double* block,
                                        int16_t& error) {
  return EvaluateFormulaGradient(selector, x, block, kAllPartials, error);
}

}  // namespace korvelan
