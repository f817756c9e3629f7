// The stack evaluator. It runs its own form of the steps prepared from the
// codes (see PrepareCompiledFormula and EvaluatorSteps.h): one handler per
// kind of step, each ending in the jump to the handler of the next step
// (threaded code), the top of the stack kept apart from the slots below it,
// and no test of the stack's depth, which the preparation has made. This is
// the inner loop of the fits and the integrations.

#include "formula/Evaluator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "formula/CompiledFormula.h"
#include "formula/MathOperations.h"
#include "platform/DebugChecks.h"

namespace korvelan {

namespace {

using namespace runtime_error;

// A few results of a function of its arguments alone, remembered within one
// evaluation: a formula such as (A+B*X+C*X**2)/(1+D*X+E*X**2) computes X**2
// once, and X**2 + X**3 takes the logarithm of X once. Nothing is stored
// before the first power, so formulas without one pay nothing.
template <int N>
class Remembered {
 public:
  bool Find(double a, double b, double& result) const {
    for (int i = 0; i < count_; ++i) {
      if (a_[i] == a && b_[i] == b) {
        result = result_[i];
        return true;
      }
    }
    return false;
  }
  void Keep(double a, double b, double result) {
    a_[next_] = a;
    b_[next_] = b;
    result_[next_] = result;
    next_ = (next_ + 1) % N;
    if (count_ < N) ++count_;
  }

 private:
  int count_ = 0;
  int next_ = 0;
  double a_[N];
  double b_[N];
  double result_[N];
};

// The power of the formula language with its results and logarithms
// remembered.
class RememberingPower {
 public:
  double operator()(double a, double b, int16_t& error) {
    double r;
    if (powers_.Find(a, b, r)) return r;
    r = PowerThrough(a, b, error, [this](double m) {
      double ln;
      if (!logarithms_.Find(m, 0, ln)) {
        ln = std::log(m);
        logarithms_.Keep(m, 0, ln);
      }
      return ln;
    });
    if (error == 0) powers_.Keep(a, b, r);
    return r;
  }

 private:
  Remembered<4> powers_;
  Remembered<4> logarithms_;
};

// "*" and "/" as MultiplyValues and DivideValues, with the usual case
// first: both operands of a magnitude in [1E-18, 1E18], where the guard
// does not apply (neither is 0 or not a number) and the divisor is not 0.
// Without the sign bit, doubles of a larger magnitude have larger bits.
inline bool BothInPlainRange(double a, double b) {
  constexpr uint64_t kLow = std::bit_cast<uint64_t>(kGuardLow) << 1;
  constexpr uint64_t kSpan = (std::bit_cast<uint64_t>(kGuardHigh) << 1) - kLow;
  const unsigned a_plain = (std::bit_cast<uint64_t>(a) << 1) - kLow <= kSpan;
  const unsigned b_plain = (std::bit_cast<uint64_t>(b) << 1) - kLow <= kSpan;
  return (a_plain & b_plain) != 0;
}
inline double Multiply(double a, double b, int16_t& error) {
  if (BothInPlainRange(a, b)) return a * b;
  return MultiplyValues(a, b, error);
}
inline double Divide(double a, double b, int16_t& error) {
  if (BothInPlainRange(a, b)) return a / b;
  return DivideValues(a, b, error);
}

// The check that follows every function: a result below 1E-36 becomes 0,
// one beyond 1E36 is error 21 (false).
inline bool Settle(double& r) {
  const double magnitude = std::fabs(r);
  if (magnitude < kTinyMagnitude) {
    r = 0;
    return true;
  }
  return magnitude <= kHugeMagnitude;
}

// The error of a function that failed with `number`: it keeps its argument,
// so an argument beyond 1E36 ends in error 21 rather than the function's own
// number.
inline int16_t FailureOf(double argument, int16_t number) {
  return std::fabs(argument) <= kHugeMagnitude ? number : kOverflow;
}

// Applies function `function` (FunctionNames order) to the top value through
// the table of functions, with the check after it.
inline bool ApplyFunction(int function, double& top, int16_t& error) {
  int16_t function_error = 0;
  double r = kMathFunctions[function](top, function_error);
  if (!Settle(r)) {
    error = kOverflow;
    return false;
  }
  if (function_error != 0) {
    error = function_error;
    return false;
  }
  top = r;
  return true;
}

// The functions with their own steps: the table's function, inline, with
// the check after it; false (and `error` set) when it fails.
inline bool SettleOrOverflow(double& top, int16_t& error) {
  if (Settle(top)) return true;
  error = kOverflow;
  return false;
}
inline bool ApplySin(double& top, int16_t& error) {
  top = std::sin(top);
  return SettleOrOverflow(top, error);
}
inline bool ApplyCos(double& top, int16_t& error) {
  top = std::cos(top);
  return SettleOrOverflow(top, error);
}
inline bool ApplyExp(double& top, int16_t& error) {
  if (top > kExpLimit) {
    error = FailureOf(top, kExponential);
    return false;
  }
  top = top < -kExpLimit ? 0 : std::exp(top);
  return SettleOrOverflow(top, error);
}
inline bool ApplyLn(double& top, int16_t& error) {
  if (top <= 0) {
    error = FailureOf(top, kLogarithm);
    return false;
  }
  top = std::log(top);
  return SettleOrOverflow(top, error);
}
inline bool ApplySqrt(double& top, int16_t& error) {
  if (top < 0) {
    error = FailureOf(top, kSquareRoot);
    return false;
  }
  top = std::sqrt(top);
  return SettleOrOverflow(top, error);
}

// The value left by the last step, the one value on the stack: below
// 1E-36 it is 0, beyond 1E36 error 21.
inline double FinalValue(double top, int16_t& error) {
  const double magnitude = std::fabs(top);
  if (!(magnitude <= kHugeMagnitude)) {
    error = kOverflow;
    return 0;
  }
  error = 0;
  return magnitude < kTinyMagnitude ? 0 : top;
}

// The value block of a caller that passes none.
constexpr double kNoBlock[6] = {};

}  // namespace

double EvaluateCompiled(const CompiledFormula& formula, int16_t selector, double x, double y,
                        double z, const double* block, int16_t& error) {
  debug_checks::CountStep();
  if (selector != 0) {
    error = kDerivative;
    return 0;
  }
  // Coefficients are read in place; of the variables only the slots of X,
  // Y and Z are used.
  const double* const coefficients = block != nullptr ? block : kNoBlock;
  std::array<double, 9> variables;
  variables[kStepLetterX] = x;
  variables[kStepLetterY] = y;
  variables[kStepLetterZ] = z;

  const double* const constants = formula.Constants.data();
  // The evaluator's steps (EvaluatorSteps.h) end with kFinish or kEnd.
  // `step` is the step being run: the first is EvaluatorSteps[0].
  const EvaluatorStep* step = formula.EvaluatorSteps.data() - 1;
  // The top of the stack is kept in `top`, the values below it in
  // below[1..free_slot) (below[0] takes the meaningless top of an empty
  // stack). The preparation has checked that every operator finds its
  // operands, and a fused step pushes no more values than the steps it
  // stands for, one each at most, so the stack can neither underflow nor
  // overflow.
  std::array<double, kMaxCodes + 1> below;
  double* free_slot = below.data();
  double top = 0;
  RememberingPower power;

  // One handler per kind, in the order of StepKind, then of the fused kinds.
  static void* const kHandlers[] = {&&stack_error,
                                    &&no_operation,
                                    &&push_constant,
                                    &&push_coefficient,
                                    &&push_variable,
                                    &&add,
                                    &&subtract,
                                    &&multiply,
                                    &&divide,
                                    &&power,
                                    &&add_constant,
                                    &&subtract_constant,
                                    &&multiply_constant,
                                    &&divide_constant,
                                    &&power_constant,
                                    &&add_coefficient,
                                    &&subtract_coefficient,
                                    &&multiply_coefficient,
                                    &&divide_coefficient,
                                    &&power_coefficient,
                                    &&add_variable,
                                    &&subtract_variable,
                                    &&multiply_variable,
                                    &&divide_variable,
                                    &&power_variable,
                                    &&subtract_from_constant,
                                    &&divide_constant_by,
                                    &&raise_constant_to,
                                    &&coefficient_add_constant,
                                    &&coefficient_subtract_constant,
                                    &&coefficient_multiply_constant,
                                    &&coefficient_divide_constant,
                                    &&coefficient_power_constant,
                                    &&coefficient_add_coefficient,
                                    &&coefficient_subtract_coefficient,
                                    &&coefficient_multiply_coefficient,
                                    &&coefficient_divide_coefficient,
                                    &&coefficient_power_coefficient,
                                    &&coefficient_add_variable,
                                    &&coefficient_subtract_variable,
                                    &&coefficient_multiply_variable,
                                    &&coefficient_divide_variable,
                                    &&coefficient_power_variable,
                                    &&variable_add_constant,
                                    &&variable_subtract_constant,
                                    &&variable_multiply_constant,
                                    &&variable_divide_constant,
                                    &&variable_power_constant,
                                    &&variable_add_coefficient,
                                    &&variable_subtract_coefficient,
                                    &&variable_multiply_coefficient,
                                    &&variable_divide_coefficient,
                                    &&variable_power_coefficient,
                                    &&variable_add_variable,
                                    &&variable_subtract_variable,
                                    &&variable_multiply_variable,
                                    &&variable_divide_variable,
                                    &&variable_power_variable,
                                    &&function,
                                    &&sin,
                                    &&cos,
                                    &&exp,
                                    &&ln,
                                    &&sqrt,
                                    &&finish,
                                    &&sin_add,
                                    &&sin_subtract,
                                    &&sin_multiply,
                                    &&sin_divide,
                                    &&cos_add,
                                    &&cos_subtract,
                                    &&cos_multiply,
                                    &&cos_divide,
                                    &&exp_add,
                                    &&exp_subtract,
                                    &&exp_multiply,
                                    &&exp_divide,
                                    &&ln_add,
                                    &&ln_subtract,
                                    &&ln_multiply,
                                    &&ln_divide,
                                    &&sqrt_add,
                                    &&sqrt_subtract,
                                    &&sqrt_multiply,
                                    &&sqrt_divide,
                                    &&sin_multiply_add,
                                    &&cos_multiply_add,
                                    &&exp_multiply_add,
                                    &&multiply_add,
                                    &&multiply_subtract,
                                    &&push_coefficient_then_product,
                                    &&constant_minus_product,
                                    &&push_coefficient_then_constant_minus_product,
                                    &&add_coefficient_finish,
                                    &&add_constant_finish,
                                    &&add_finish,
                                    &&subtract_finish,
                                    &&multiply_finish,
                                    &&divide_finish};
  static_assert(std::size(kHandlers) == kEvaluatorKinds);

#define KORVELAN_NEXT_STEP()                       \
  do {                                             \
    ++step;                                        \
    goto* kHandlers[static_cast<int>(step->kind)]; \
  } while (false)

  // The result of an operator, or the end with its error.
#define KORVELAN_CHECKED(operation) \
  do {                              \
    int16_t operator_error = 0;     \
    top = operation;                \
    if (operator_error != 0) {      \
      error = operator_error;       \
      return 0;                     \
    }                               \
  } while (false)

  // An operator on the two top values.
#define KORVELAN_ON_STACK(Operate) KORVELAN_CHECKED(Operate(*--free_slot, top, operator_error))

  // An operand directly followed by its operator: the operand is pushed and
  // at once combined with the value below it.
#define KORVELAN_WITH_OPERAND(Operate, operand) \
  KORVELAN_CHECKED(Operate(top, operand, operator_error))

  // The five fused steps of one kind of operand.
#define KORVELAN_FUSED(kind, operand)                               \
  add_##kind : KORVELAN_WITH_OPERAND(AddValues, operand);           \
  KORVELAN_NEXT_STEP();                                             \
  subtract_##kind : KORVELAN_WITH_OPERAND(SubtractValues, operand); \
  KORVELAN_NEXT_STEP();                                             \
  multiply_##kind : KORVELAN_WITH_OPERAND(Multiply, operand);       \
  KORVELAN_NEXT_STEP();                                             \
  divide_##kind : KORVELAN_WITH_OPERAND(Divide, operand);           \
  KORVELAN_NEXT_STEP();                                             \
  power_##kind : KORVELAN_WITH_OPERAND(power, operand);             \
  KORVELAN_NEXT_STEP()

  KORVELAN_NEXT_STEP();

push_constant:
  *free_slot++ = top;
  top = constants[step->argument];
  KORVELAN_NEXT_STEP();
push_coefficient:
  if (!WithinReal6Range(coefficients[step->argument])) goto overflow;
  *free_slot++ = top;
  top = coefficients[step->argument];
  KORVELAN_NEXT_STEP();
push_variable:
  if (!WithinReal6Range(variables[step->argument])) goto overflow;
  *free_slot++ = top;
  top = variables[step->argument];
  KORVELAN_NEXT_STEP();

add:
  KORVELAN_ON_STACK(AddValues);
  KORVELAN_NEXT_STEP();
subtract:
  KORVELAN_ON_STACK(SubtractValues);
  KORVELAN_NEXT_STEP();
multiply:
  KORVELAN_ON_STACK(Multiply);
  KORVELAN_NEXT_STEP();
divide:
  KORVELAN_ON_STACK(Divide);
  KORVELAN_NEXT_STEP();
power:
  KORVELAN_ON_STACK(power);
  KORVELAN_NEXT_STEP();

  KORVELAN_FUSED(constant, constants[step->argument]);

  // A letter's value is checked before it takes part in anything.
#define KORVELAN_LETTER(letters)                                 \
  if (!WithinReal6Range(letters[step->argument])) goto overflow; \
  const double letter = letters[step->argument]

#define KORVELAN_LETTER_OPERAND(Operate, letters) \
  {                                               \
    KORVELAN_LETTER(letters);                     \
    KORVELAN_WITH_OPERAND(Operate, letter);       \
    KORVELAN_NEXT_STEP();                         \
  }

add_coefficient:
  KORVELAN_LETTER_OPERAND(AddValues, coefficients);
subtract_coefficient:
  KORVELAN_LETTER_OPERAND(SubtractValues, coefficients);
multiply_coefficient:
  KORVELAN_LETTER_OPERAND(Multiply, coefficients);
divide_coefficient:
  KORVELAN_LETTER_OPERAND(Divide, coefficients);
power_coefficient:
  KORVELAN_LETTER_OPERAND(power, coefficients);
add_variable:
  KORVELAN_LETTER_OPERAND(AddValues, variables);
subtract_variable:
  KORVELAN_LETTER_OPERAND(SubtractValues, variables);
multiply_variable:
  KORVELAN_LETTER_OPERAND(Multiply, variables);
divide_variable:
  KORVELAN_LETTER_OPERAND(Divide, variables);
power_variable:
  KORVELAN_LETTER_OPERAND(power, variables);

// A constant that waited for its operator, and the top value.
#define KORVELAN_CONSTANT_FIRST(Operate, constant) \
  KORVELAN_CHECKED(Operate(constant, top, operator_error))

subtract_from_constant:
  KORVELAN_CONSTANT_FIRST(SubtractValues, constants[step->argument]);
  KORVELAN_NEXT_STEP();
divide_constant_by:
  KORVELAN_CONSTANT_FIRST(Divide, constants[step->argument]);
  KORVELAN_NEXT_STEP();
raise_constant_to:
  KORVELAN_CONSTANT_FIRST(power, constants[step->argument]);
  KORVELAN_NEXT_STEP();

  // A letter and the operand after it, combined at once and pushed.
#define KORVELAN_PUSH_PAIR(Operate, left_value, right_value, right_is_letter) \
  do {                                                                        \
    const double left = left_value;                                           \
    if (!WithinReal6Range(left)) goto overflow;                               \
    const double right = right_value;                                         \
    if (right_is_letter && !WithinReal6Range(right)) goto overflow;           \
    *free_slot++ = top;                                                       \
    KORVELAN_CHECKED(Operate(left, right, operator_error));                   \
  } while (false)
#define KORVELAN_PAIR(Operate, left_letters, right_values, right_is_letter)             \
  KORVELAN_PUSH_PAIR(Operate, left_letters[step->argument], right_values[step->second], \
                     right_is_letter);                                                  \
  KORVELAN_NEXT_STEP()

coefficient_add_constant:
  KORVELAN_PAIR(AddValues, coefficients, constants, false);
coefficient_subtract_constant:
  KORVELAN_PAIR(SubtractValues, coefficients, constants, false);
coefficient_multiply_constant:
  KORVELAN_PAIR(Multiply, coefficients, constants, false);
coefficient_divide_constant:
  KORVELAN_PAIR(Divide, coefficients, constants, false);
coefficient_power_constant:
  KORVELAN_PAIR(power, coefficients, constants, false);
coefficient_add_coefficient:
  KORVELAN_PAIR(AddValues, coefficients, coefficients, true);
coefficient_subtract_coefficient:
  KORVELAN_PAIR(SubtractValues, coefficients, coefficients, true);
coefficient_multiply_coefficient:
  KORVELAN_PAIR(Multiply, coefficients, coefficients, true);
coefficient_divide_coefficient:
  KORVELAN_PAIR(Divide, coefficients, coefficients, true);
coefficient_power_coefficient:
  KORVELAN_PAIR(power, coefficients, coefficients, true);
coefficient_add_variable:
  KORVELAN_PAIR(AddValues, coefficients, variables, true);
coefficient_subtract_variable:
  KORVELAN_PAIR(SubtractValues, coefficients, variables, true);
coefficient_multiply_variable:
  KORVELAN_PAIR(Multiply, coefficients, variables, true);
coefficient_divide_variable:
  KORVELAN_PAIR(Divide, coefficients, variables, true);
coefficient_power_variable:
  KORVELAN_PAIR(power, coefficients, variables, true);
variable_add_constant:
  KORVELAN_PAIR(AddValues, variables, constants, false);
variable_subtract_constant:
  KORVELAN_PAIR(SubtractValues, variables, constants, false);
variable_multiply_constant:
  KORVELAN_PAIR(Multiply, variables, constants, false);
variable_divide_constant:
  KORVELAN_PAIR(Divide, variables, constants, false);
variable_power_constant:
  KORVELAN_PAIR(power, variables, constants, false);
variable_add_coefficient:
  KORVELAN_PAIR(AddValues, variables, coefficients, true);
variable_subtract_coefficient:
  KORVELAN_PAIR(SubtractValues, variables, coefficients, true);
variable_multiply_coefficient:
  KORVELAN_PAIR(Multiply, variables, coefficients, true);
variable_divide_coefficient:
  KORVELAN_PAIR(Divide, variables, coefficients, true);
variable_power_coefficient:
  KORVELAN_PAIR(power, variables, coefficients, true);
variable_add_variable:
  KORVELAN_PAIR(AddValues, variables, variables, true);
variable_subtract_variable:
  KORVELAN_PAIR(SubtractValues, variables, variables, true);
variable_multiply_variable:
  KORVELAN_PAIR(Multiply, variables, variables, true);
variable_divide_variable:
  KORVELAN_PAIR(Divide, variables, variables, true);
variable_power_variable:
  KORVELAN_PAIR(power, variables, variables, true);

function:
  if (!ApplyFunction(step->argument, top, error)) return 0;
  KORVELAN_NEXT_STEP();

#define KORVELAN_FUNCTION(Apply)    \
  if (!Apply(top, error)) return 0; \
  KORVELAN_NEXT_STEP()

sin:
  KORVELAN_FUNCTION(ApplySin);
cos:
  KORVELAN_FUNCTION(ApplyCos);
exp:
  KORVELAN_FUNCTION(ApplyExp);
ln:
  KORVELAN_FUNCTION(ApplyLn);
sqrt:
  KORVELAN_FUNCTION(ApplySqrt);

  // The fused steps: each does what its two steps do, one after the other.
#define KORVELAN_FUNCTION_THEN(Apply, Operate) \
  if (!Apply(top, error)) return 0;            \
  KORVELAN_ON_STACK(Operate);                  \
  KORVELAN_NEXT_STEP()
#define KORVELAN_FUNCTION_THEN_OPERATORS(name, Apply)              \
  name##_add : KORVELAN_FUNCTION_THEN(Apply, AddValues);           \
  name##_subtract : KORVELAN_FUNCTION_THEN(Apply, SubtractValues); \
  name##_multiply : KORVELAN_FUNCTION_THEN(Apply, Multiply);       \
  name##_divide : KORVELAN_FUNCTION_THEN(Apply, Divide)

  KORVELAN_FUNCTION_THEN_OPERATORS(sin, ApplySin);
  KORVELAN_FUNCTION_THEN_OPERATORS(cos, ApplyCos);
  KORVELAN_FUNCTION_THEN_OPERATORS(exp, ApplyExp);
  KORVELAN_FUNCTION_THEN_OPERATORS(ln, ApplyLn);
  KORVELAN_FUNCTION_THEN_OPERATORS(sqrt, ApplySqrt);

sin_multiply_add:
  if (!ApplySin(top, error)) return 0;
  goto multiply_add;
cos_multiply_add:
  if (!ApplyCos(top, error)) return 0;
  goto multiply_add;
exp_multiply_add:
  if (!ApplyExp(top, error)) return 0;
  goto multiply_add;
multiply_add:
  KORVELAN_ON_STACK(Multiply);
  KORVELAN_ON_STACK(AddValues);
  KORVELAN_NEXT_STEP();
multiply_subtract:
  KORVELAN_ON_STACK(Multiply);
  KORVELAN_ON_STACK(SubtractValues);
  KORVELAN_NEXT_STEP();
push_coefficient_then_product:
  if (!WithinReal6Range(coefficients[step->argument])) goto overflow;
  *free_slot++ = top;
  top = coefficients[step->argument];
  KORVELAN_PUSH_PAIR(Multiply, coefficients[step->second], variables[step->third], true);
  KORVELAN_NEXT_STEP();
constant_minus_product:
  KORVELAN_PUSH_PAIR(Multiply, coefficients[step->argument], variables[step->second], true);
  KORVELAN_CONSTANT_FIRST(SubtractValues, constants[step->third]);
  KORVELAN_NEXT_STEP();
push_coefficient_then_constant_minus_product:
  if (!WithinReal6Range(coefficients[step->argument])) goto overflow;
  *free_slot++ = top;
  top = coefficients[step->argument];
  KORVELAN_PUSH_PAIR(Multiply, coefficients[step->second], variables[step->third], true);
  KORVELAN_CONSTANT_FIRST(SubtractValues, constants[step->fourth]);
  KORVELAN_NEXT_STEP();

  // The last operator and the end.
add_coefficient_finish : {
  KORVELAN_LETTER(coefficients);
  KORVELAN_WITH_OPERAND(AddValues, letter);
  return FinalValue(top, error);
}
add_constant_finish:
  KORVELAN_WITH_OPERAND(AddValues, constants[step->argument]);
  return FinalValue(top, error);
add_finish:
  KORVELAN_ON_STACK(AddValues);
  return FinalValue(top, error);
subtract_finish:
  KORVELAN_ON_STACK(SubtractValues);
  return FinalValue(top, error);
multiply_finish:
  KORVELAN_ON_STACK(Multiply);
  return FinalValue(top, error);
divide_finish:
  KORVELAN_ON_STACK(Divide);
  return FinalValue(top, error);

#undef KORVELAN_FUNCTION_THEN_OPERATORS
#undef KORVELAN_FUNCTION_THEN
#undef KORVELAN_FUNCTION
#undef KORVELAN_PAIR
#undef KORVELAN_PUSH_PAIR
#undef KORVELAN_CONSTANT_FIRST
#undef KORVELAN_LETTER_OPERAND
#undef KORVELAN_LETTER
#undef KORVELAN_FUSED
#undef KORVELAN_WITH_OPERAND
#undef KORVELAN_ON_STACK
#undef KORVELAN_CHECKED
#undef KORVELAN_NEXT_STEP

finish:
  return FinalValue(top, error);
stack_error:
  error = kStack;
  return 0;
no_operation:
  error = kNoOperation;
  return 0;
overflow:
  error = kOverflow;
  return 0;
}

double EvaluateFormula(const CompiledFormula& formula, int16_t selector, double x,
                       const double* block, int16_t& error) {
  return EvaluateCompiled(formula, selector, x, 0, 0, block, error);
}

}  // namespace korvelan
