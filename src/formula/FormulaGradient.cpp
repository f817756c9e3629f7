// The gradient evaluation: the evaluator's steps, one by one, on dual
// numbers. Every value is computed by the very operation the evaluator uses
// (MathOperations), in the evaluator's order of checks, so values and error
// numbers are the evaluator's; the derivative of each operation stands next
// to it here.

#include "formula/FormulaGradient.h"

#include <algorithm>
#include <cmath>

#include "formula/CompiledFormula.h"
#include "formula/DualNumber.h"
#include "formula/MathOperations.h"
#include "platform/Real6.h"

namespace korvelan {

namespace {

using namespace runtime_error;

constexpr double kLn10 = 2.302585092994045684;
constexpr int kPartX = 0;  // DualNumber's part of X; A..F are parts 1..6

// --- The five operators: value as the evaluator computes it, then its
// --- derivative.

Dual AddDual(const Dual& a, const Dual& b, int16_t& error) {
  const double r = AddValues(a.value, b.value, error);
  return DualCombine(a, b, r, 1, 1);
}

Dual SubtractDual(const Dual& a, const Dual& b, int16_t& error) {
  const double r = SubtractValues(a.value, b.value, error);
  return DualCombine(a, b, r, 1, -1);
}

// A product of two non-zero values that comes out 0 is the guard's "below
// 1E-36": a constant.
Dual MultiplyDual(const Dual& a, const Dual& b, int16_t& error) {
  const double r = MultiplyValues(a.value, b.value, error);
  if (r == 0 && a.value != 0 && b.value != 0) return DualCombine(a, b, r, 0, 0);
  return DualCombine(a, b, r, b.value, a.value);
}

// d(a/b) = da / b - (a/b) db / b.
Dual DivideDual(const Dual& a, const Dual& b, int16_t& error) {
  const double r = DivideValues(a.value, b.value, error);
  if (error != 0) return {};
  if (r == 0 && a.value != 0) return DualCombine(a, b, r, 0, 0);
  return DualCombine(a, b, r, 1 / b.value, -r / b.value);
}

// a**b = e^(b ln|a|) keeps its rule: d = a**b (db ln|a| + b da / a). 0**b
// and a result that the exponential's -80 bound makes 0 are constants; with
// a < 0 the exponent may only take whole values, so nothing along it has a
// derivative.
Dual PowerDual(const Dual& a, const Dual& b, int16_t& error) {
  const double r = PowerValues(a.value, b.value, error);
  if (error != 0) return {};
  if (a.value == 0 || r == 0) return DualCombine(a, b, r, 0, 0);
  Dual d = DualCombine(a, b, r, r * b.value / a.value, r * std::log(std::fabs(a.value)));
  if (a.value < 0)
    for (int p = 0; p < kDualParts; ++p)
      if (b.DependsOn(p)) d.partial[p] = kNoDerivative;
  return d;
}

using DualOperator = Dual (*)(const Dual&, const Dual&, int16_t&);
// In code order: + - * / **.
constexpr DualOperator kDualOperators[] = {AddDual, SubtractDual, MultiplyDual, DivideDual,
                                           PowerDual};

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
bool ApplyFunctionDual(int function, Dual& top, int16_t& error) {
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

// Runs the steps; on a run-time error gives false with `error` set.
bool RunSteps(const std::array<Dual, 9>& letters, Dual& result, int16_t& error) {
  const CompiledFormula& formula = TheCompiledFormula();
  const int steps = std::clamp<int>(formula.StepCount, 0, kMaxCodes);
  std::array<Dual, kMaxCodes + 1> stack;
  int depth = 0;
  for (int i = 0; i < steps; ++i) {
    const Step step = formula.Steps[i];
    if (step.kind == StepKind::kNoOperation) {
      error = kNoOperation;
      return false;
    }
    if (IsFunctionStep(step.kind)) {
      if (depth == 0) {
        error = kNoOperation;
        return false;
      }
      if (!ApplyFunctionDual(step.argument, stack[depth - 1], error)) return false;
      continue;
    }
    // A pair step pushes its left letter, then runs as a fused step.
    int index = step.argument;
    if (IsPairStep(step.kind)) {
      stack[depth] = letters[step.argument];
      if (!WithinReal6Range(stack[depth++].value)) {
        error = kOverflow;
        return false;
      }
      index = step.second;
    }
    // The operand of a push or of a fused step; a letter is checked first.
    const StepOperand source = OperandOfStep(step.kind);
    Dual operand{};
    if (source == StepOperand::kCoefficient || source == StepOperand::kVariable) {
      operand = letters[index];
      if (!WithinReal6Range(operand.value)) {
        error = kOverflow;
        return false;
      }
    } else if (source == StepOperand::kConstant) {
      operand.value = formula.Constants[index];
    }
    if (IsPushStep(step.kind)) {
      stack[depth++] = operand;
      continue;
    }
    const int op = OperatorOfStep(step.kind);
    if (source == StepOperand::kNone) {
      if (depth < 2) {
        error = kNoOperation;
        return false;
      }
      operand = stack[--depth];
    }
    if (depth < 1) {
      error = kNoOperation;
      return false;
    }
    int16_t operator_error = 0;
    const Dual r = IsReversedStep(step.kind)
                       ? kDualOperators[op](operand, stack[depth - 1], operator_error)
                       : kDualOperators[op](stack[depth - 1], operand, operator_error);
    if (operator_error != 0) {
      error = operator_error;
      return false;
    }
    stack[depth - 1] = r;
  }
  // Exactly one value must remain; below 1E-36 it is 0, beyond 1E36 error 21.
  if (depth != 1) {
    error = kStack;
    return false;
  }
  result = stack[0];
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

}  // namespace

FormulaGradient EvaluateFormulaGradient(int16_t selector, double x, const double* block,
                                        PartialMask wanted, int16_t& error) {
  error = 0;
  if (selector != 0) {
    error = kDerivative;
    return {};
  }
  std::array<Dual, 9> letters{};  // A..F, X, Y, Z as the steps name them
  for (int k = 0; k < 6; ++k) letters[k] = DualLetter(block != nullptr ? block[k] : 0.0, k + 1);
  letters[kStepLetterX] = DualLetter(x, kPartX);
  // F is evaluated with y = z = 0, which do not vary.

  Dual result{};
  if (!RunSteps(letters, result, error)) return {};

  FormulaGradient gradient;
  gradient.value = result.value;
  bool undefined = false;
  for (int p = 0; p < kDualParts; ++p) {
    const double partial = result.partial[p];
    const bool counts = (wanted >> p & 1) != 0;
    const bool usable = std::isfinite(partial);
    if (counts && !usable) undefined = true;
    const double shown = counts && usable ? partial : 0;
    if (p == kPartX) {
      gradient.x = shown;
    } else {
      gradient.coefficient[p] = shown;
    }
  }
  if (undefined) {
    error = kDerivativeUndefined;
    gradient.coefficient.fill(0);
    gradient.x = 0;
  }
  return gradient;
}

FormulaGradient EvaluateFormulaGradient(int16_t selector, double x, const double* block,
                                        int16_t& error) {
  return EvaluateFormulaGradient(selector, x, block, kAllPartials, error);
}

}  // namespace korvelan
