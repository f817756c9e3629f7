// The stack evaluator. It runs the steps prepared from the codes (see
// PrepareCompiledFormula): one handler per kind of step, each reached by a
// jump of its own at the end of the previous one (threaded code), and the top
// of the stack kept apart from the slots below it, which keeps this inner
// loop of the fits and the integrations short.

#include "formula/Evaluator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "formula/CompiledFormula.h"
#include "formula/MathOperations.h"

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

// Applies function `function` (FunctionNames order) to the top value, with
// the check that follows every function: a result below 1E-36 becomes 0, one
// beyond 1E36 is error 21. A failing function keeps its argument, so an
// argument beyond 1E36 ends in error 21 rather than the function's own number.
inline bool ApplyFunction(int function, double& top, int16_t& error) {
  int16_t function_error = 0;
  double r = kMathFunctions[function](top, function_error);
  const double magnitude = std::fabs(r);
  if (magnitude < kTinyMagnitude) {
    r = 0;
  } else if (!(magnitude <= kHugeMagnitude)) {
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

// The value left by the last step: exactly one value must remain, below
// 1E-36 it is 0, beyond 1E36 error 21.
inline double FinalValue(int depth, double top, int16_t& error) {
  if (depth != 1) {
    error = kStack;
    return 0;
  }
  const double magnitude = std::fabs(top);
  if (!(magnitude <= kHugeMagnitude)) {
    error = kOverflow;
    return 0;
  }
  error = 0;
  return magnitude < kTinyMagnitude ? 0 : top;
}

}  // namespace

double EvaluateCompiled(int16_t selector, double x, double y, double z, const double* block,
                        int16_t& error) {
  if (selector != 0) {
    error = kDerivative;
    return 0;
  }
  std::array<double, 9> letters;
  if (block != nullptr) {
    std::copy(block, block + 6, letters.begin());
  } else {
    std::fill(letters.begin(), letters.begin() + 6, 0.0);
  }
  letters[kStepLetterX] = x;
  letters[kStepLetterY] = y;
  letters[kStepLetterZ] = z;

  const CompiledFormula& formula = TheCompiledFormula();
  const double* const constants = formula.Constants.data();
  const Step* next_step = formula.Steps.data();
  const Step* const end_step = next_step + std::clamp<int>(formula.StepCount, 0, kMaxCodes);
  // The stack holds `depth` values: the top one in `top`, the others in
  // below[1..depth-1] (below[0] takes the meaningless top of an empty
  // stack). Every step pushes at most one value, so it cannot overflow.
  std::array<double, kMaxCodes + 1> below;
  int depth = 0;
  double top = 0;
  Step step;
  RememberingPower power;

  // One handler per StepKind, in the order of the enum.
  static void* const kHandlers[] = {
      &&no_operation,      &&push_constant,   &&push_letter,    &&add,          &&subtract,
      &&multiply,          &&divide,          &&power,          &&add_constant, &&subtract_constant,
      &&multiply_constant, &&divide_constant, &&power_constant, &&add_letter,   &&subtract_letter,
      &&multiply_letter,   &&divide_letter,   &&power_letter,   &&function};
  static_assert(std::size(kHandlers) == kStepKinds);

#define KORVELAN_NEXT_STEP()                      \
  do {                                            \
    if (next_step == end_step) goto finished;     \
    step = *next_step++;                          \
    goto* kHandlers[static_cast<int>(step.kind)]; \
  } while (false)

  // An operator on the two top values.
#define KORVELAN_ON_STACK(Operate)                    \
  do {                                                \
    if (depth < 2) goto no_operation;                 \
    --depth;                                          \
    int16_t operator_error = 0;                       \
    top = Operate(below[depth], top, operator_error); \
    if (operator_error != 0) {                        \
      error = operator_error;                         \
      return 0;                                       \
    }                                                 \
    KORVELAN_NEXT_STEP();                             \
  } while (false)

  // An operand directly followed by its operator: the operand is pushed and
  // at once combined with the value below it.
#define KORVELAN_WITH_OPERAND(Operate, operand) \
  do {                                          \
    const double b = (operand);                 \
    if (depth < 1) goto no_operation;           \
    int16_t operator_error = 0;                 \
    top = Operate(top, b, operator_error);      \
    if (operator_error != 0) {                  \
      error = operator_error;                   \
      return 0;                                 \
    }                                           \
    KORVELAN_NEXT_STEP();                       \
  } while (false)

#define KORVELAN_CONSTANT constants[step.argument]
#define KORVELAN_LETTER letters[step.argument]
  // A letter's value is checked before it takes part in anything.
#define KORVELAN_CHECK_LETTER() \
  if (!WithinReal6Range(KORVELAN_LETTER)) goto overflow

  KORVELAN_NEXT_STEP();

push_constant:
  below[depth++] = top;
  top = KORVELAN_CONSTANT;
  KORVELAN_NEXT_STEP();
push_letter:
  KORVELAN_CHECK_LETTER();
  below[depth++] = top;
  top = KORVELAN_LETTER;
  KORVELAN_NEXT_STEP();

add:
  KORVELAN_ON_STACK(AddValues);
subtract:
  KORVELAN_ON_STACK(SubtractValues);
multiply:
  KORVELAN_ON_STACK(MultiplyValues);
divide:
  KORVELAN_ON_STACK(DivideValues);
power:
  KORVELAN_ON_STACK(power);

add_constant:
  KORVELAN_WITH_OPERAND(AddValues, KORVELAN_CONSTANT);
subtract_constant:
  KORVELAN_WITH_OPERAND(SubtractValues, KORVELAN_CONSTANT);
multiply_constant:
  KORVELAN_WITH_OPERAND(MultiplyValues, KORVELAN_CONSTANT);
divide_constant:
  KORVELAN_WITH_OPERAND(DivideValues, KORVELAN_CONSTANT);
power_constant:
  KORVELAN_WITH_OPERAND(power, KORVELAN_CONSTANT);

add_letter:
  KORVELAN_CHECK_LETTER();
  KORVELAN_WITH_OPERAND(AddValues, KORVELAN_LETTER);
subtract_letter:
  KORVELAN_CHECK_LETTER();
  KORVELAN_WITH_OPERAND(SubtractValues, KORVELAN_LETTER);
multiply_letter:
  KORVELAN_CHECK_LETTER();
  KORVELAN_WITH_OPERAND(MultiplyValues, KORVELAN_LETTER);
divide_letter:
  KORVELAN_CHECK_LETTER();
  KORVELAN_WITH_OPERAND(DivideValues, KORVELAN_LETTER);
power_letter:
  KORVELAN_CHECK_LETTER();
  KORVELAN_WITH_OPERAND(power, KORVELAN_LETTER);

function:
  // A function without an operand (a formula such as (SIN)X) would leave a
  // value that belongs to nothing.
  if (depth == 0) goto no_operation;
  if (!ApplyFunction(step.argument, top, error)) return 0;
  KORVELAN_NEXT_STEP();

#undef KORVELAN_CHECK_LETTER
#undef KORVELAN_LETTER
#undef KORVELAN_CONSTANT
#undef KORVELAN_WITH_OPERAND
#undef KORVELAN_ON_STACK
#undef KORVELAN_NEXT_STEP

finished:
  return FinalValue(depth, top, error);
no_operation:
  error = kNoOperation;
  return 0;
overflow:
  error = kOverflow;
  return 0;
}

double EvaluateFormula(int16_t selector, double x, const double* block, int16_t& error) {
  return EvaluateCompiled(selector, x, 0, 0, block, error);
}

}  // namespace korvelan
