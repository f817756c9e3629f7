#pragma once
// The meaning of each operator and function of the formula language, as pure
// functions: each returns its value and sets `error` to a run-time error
// number when it fails (it leaves `error` alone otherwise). A failing function
// returns its argument unchanged, which the evaluator keeps in the top slot.
// The three evaluators (Evaluator, FormulaGradient, ColumnEvaluation) all
// take their operations, guards and checks from here, so that none of them
// states a rule of its own.
//
// Arithmetic is double; the limits are the 6-byte reals nearest to the
// program's constants (1E36, 1E-36, 1E18, 1E-18, pi), and an intermediate
// value that a 6-byte real cannot hold ends the evaluation with error 21.

#include <array>
#include <cmath>
#include <cstdint>

#include "formula/CompiledFormula.h"
#include "formula/LanePair.h"
#include "platform/Real6.h"

namespace korvelan {

// The 6-byte reals nearest to the thresholds (checked against RoundToReal6
// by the tests).
inline constexpr double kHugeMagnitude = 0x1.812f9cf792p+119;  // 1E36
inline constexpr double kTinyMagnitude = 0x1.54484932d2p-120;  // 1E-36
inline constexpr double kGuardHigh = 0x1.bc16d674ecp+59;       // 1E18
inline constexpr double kGuardLow = 0x1.2725dd1d24p-60;        // 1E-18
// 4 * arctan(1) as a 6-byte real: the value of "PI".
inline constexpr double kProgramPi = 0x1.921fb54442p+1;
// The logarithm of the largest 6-byte real kReal6Max (the largest argument
// whose exponential a 6-byte real holds) and its square root (the largest
// value whose square it holds).
inline constexpr double kLargestExpArgument = 0x1.601e678fc453bp+6;  // about 88.03
inline constexpr double kLargestSquareRoot = 0x1.6a09e667f307cp+63;  // about 1.3E19
// Beyond this magnitude EXP and the power fail, below -80 they give 0.
inline constexpr double kExpLimit = 80.0;

namespace runtime_error {
inline constexpr int16_t kNoOperation = 3;
inline constexpr int16_t kDivisionByZero = 4;
inline constexpr int16_t kPower = 5;
inline constexpr int16_t kTangent = 6;
inline constexpr int16_t kArcSine = 7;
inline constexpr int16_t kArcCosine = 8;
inline constexpr int16_t kArcCosineHyp = 9;
inline constexpr int16_t kArcTangentHyp = 10;
inline constexpr int16_t kExponential = 11;
inline constexpr int16_t kLogarithm = 12;
inline constexpr int16_t kSquareRoot = 13;
inline constexpr int16_t kCotangent = 14;
inline constexpr int16_t kCotangentHyp = 15;
inline constexpr int16_t kFactorial = 16;
inline constexpr int16_t kStack = 20;
inline constexpr int16_t kOverflow = 21;
inline constexpr int16_t kDerivative = 100;
}  // namespace runtime_error

// --- The rules of the operators and of the check after a function, written
// --- once for the element types of the evaluators: a double (the
// --- evaluator, the value of a dual number) and a pair of lanes of a column
// --- (LanePair.h). A rule's condition is a bool for a double, a mask of
// --- lanes for a pair; && and || combine either (on a pair, lane by lane;
// --- on a double they keep their short-circuit tests, which the evaluator's
// --- speed depends on), and Not negates either (~ on a mask).
// --- Op is the operator in code order: 0..4 for + - * / **.

inline double MagnitudeOf(double v) {
  return std::fabs(v);
}
inline bool Not(bool condition) {
  return !condition;
}

// A value that a 6-byte real cannot hold (error 21 for an intermediate).
template <typename T>
inline auto BeyondReal6(T v) {
  return Not(MagnitudeOf(v) <= kReal6Max);
}

// True when the magnitude guard of "*" and "/" applies: both operands
// non-zero and at least one of them beyond 1E18 or below 1E-18.
template <typename T>
inline auto MagnitudeGuardApplies(T a, T b) {
  const T ma = MagnitudeOf(a);
  const T mb = MagnitudeOf(b);
  return a != 0.0 && b != 0.0 &&
         (ma > kGuardHigh || ma < kGuardLow || mb > kGuardHigh || mb < kGuardLow);
}

// The plain arithmetic of + - * /.
template <int Op, typename T>
inline T PlainResult(T a, T b) {
  static_assert(Op >= 0 && Op <= 3, "the power has no plain arithmetic");
  if constexpr (Op == 0) {
    return a + b;
  } else if constexpr (Op == 1) {
    return a - b;
  } else if constexpr (Op == 2) {
    return a * b;
  } else {
    return a / b;
  }
}

// Where + - * / do more than their plain arithmetic: a sum or difference
// beyond the 6-byte range (error 21), the magnitude guard of "*" and "/",
// a zero divisor (error 4).
template <int Op, typename T>
inline auto MoreThanPlain(T a, T b) {
  if constexpr (Op <= 1) {
    return BeyondReal6(PlainResult<Op>(a, b));
  } else if constexpr (Op == 2) {
    return MagnitudeGuardApplies(a, b);
  } else {
    return MagnitudeGuardApplies(a, b) || b == 0.0;
  }
}

// The slopes d(a op b)/da and d(a op b)/db of + - * / where the operation
// is plain, r being its result a op b.
template <typename T>
struct OperatorSlopes {
  T a;
  T b;
};
template <int Op, typename T>
inline OperatorSlopes<T> PlainSlopes(T a, T b, T r) {
  static_assert(Op >= 0 && Op <= 3, "the power has its own rule (PowerDual)");
  const T one = T{} + 1.0;
  if constexpr (Op == 0) {
    return {one, one};
  } else if constexpr (Op == 1) {
    return {one, T{} - 1.0};
  } else if constexpr (Op == 2) {
    return {b, a};
  } else {
    return {1.0 / b, -r / b};
  }
}

// The check after every function, and on the one value left at the end: a
// magnitude below 1E-36 counts as 0, one beyond 1E36 (or not a number) is
// error 21.
template <typename T>
inline auto Negligible(T v) {
  return MagnitudeOf(v) < kTinyMagnitude;
}
template <typename T>
inline auto Overflows(T v) {
  return Not(MagnitudeOf(v) <= kHugeMagnitude);
}

// The outcome of a function that computed `computed` and set
// `function_error`, under the checks of a form's Rules (ProgramRules below,
// WideRules in WideOperations.h): 0 with the settled result in `r`, or the
// error. A result beyond the form's range is error 21 before the
// function's own error, so a failing function, which keeps its argument,
// ends in error 21 for an argument beyond 1E36 in the program's form.
template <typename Rules>
inline int16_t SettleFunctionResultOf(double computed, int16_t function_error, double& r) {
  if (Rules::Negligible(computed)) {
    r = 0;
    return function_error;
  }
  r = computed;
  return Rules::Overflows(computed) ? runtime_error::kOverflow : function_error;
}

// True when a function's result stands as computed: no error, and neither
// negligible nor beyond the form's range.
template <typename Rules>
inline bool StandsAsComputedOf(double computed, int16_t function_error) {
  return function_error == 0 && !Rules::Negligible(computed) && !Rules::Overflows(computed);
}

// "+" and "-": a result beyond the 6-byte range is an overflow.
inline double AddValues(double a, double b, int16_t& error) {
  const double r = PlainResult<0>(a, b);
  if (BeyondReal6(r)) error = runtime_error::kOverflow;
  return r;
}
inline double SubtractValues(double a, double b, int16_t& error) {
  const double r = PlainResult<1>(a, b);
  if (BeyondReal6(r)) error = runtime_error::kOverflow;
  return r;
}

// The guarded product and quotient, out of line: the decimal logarithm of
// the result decides between error 21, 0 and the plain result.
double GuardedProduct(double a, double b, int16_t& error);
double GuardedQuotient(double a, double b, int16_t& error);

inline double MultiplyValues(double a, double b, int16_t& error) {
  if (MagnitudeGuardApplies(a, b)) return GuardedProduct(a, b, error);
  return PlainResult<2>(a, b);
}
inline double DivideValues(double a, double b, int16_t& error) {
  if (MagnitudeGuardApplies(a, b)) return GuardedQuotient(a, b, error);
  if (b == 0) {
    error = runtime_error::kDivisionByZero;
    return a;
  }
  return PlainResult<3>(a, b);
}

// "**", always through the exponential: e^(b ln|a|), never multiplied out.
// `ln` gives the natural logarithm of a positive value (the evaluator passes
// one that remembers its last argument, for X**2 + X**3).
template <typename NaturalLog>
double PowerThrough(double a, double b, int16_t& error, NaturalLog&& ln) {
  if (a == 0 && b == 0) {
    error = runtime_error::kPower;
    return 0;
  }
  if (a == 0) return 0;
  if (b == 0) return 1;
  bool negative = false;
  double t;
  if (b == std::trunc(b)) {
    const double half = b / 2;  // exact: b is whole
    negative = a < 0 && half != std::trunc(half);
    t = b * ln(std::fabs(a));
  } else {
    if (a < 0) {
      error = runtime_error::kPower;
      return 0;
    }
    t = b * ln(a);
  }
  if (t < -kExpLimit) return 0;
  if (t > kExpLimit) {
    error = runtime_error::kPower;
    return 0;
  }
  const double magnitude = std::exp(t);
  return negative ? -magnitude : magnitude;
}

inline double PowerValues(double a, double b, int16_t& error) {
  return PowerThrough(a, b, error, [](double m) { return std::log(m); });
}

// The functions the evaluator gives steps of their own, inline there; the
// table below holds them too.
inline double SineOf(double t, int16_t&) {
  return std::sin(t);
}
inline double CosineOf(double t, int16_t&) {
  return std::cos(t);
}
inline double ExponentialOf(double t, int16_t& error) {
  if (t > kExpLimit) {
    error = runtime_error::kExponential;
    return t;
  }
  if (t < -kExpLimit) return 0;
  return std::exp(t);
}
inline double LogarithmOf(double t, int16_t& error) {
  if (t <= 0) {
    error = runtime_error::kLogarithm;
    return t;
  }
  return std::log(t);
}
inline double SquareRootOf(double t, int16_t& error) {
  if (t < 0) {
    error = runtime_error::kSquareRoot;
    return t;
  }
  return std::sqrt(t);
}

// A function of the language: value of t, or t itself with `error` set.
using MathFunction = double (*)(double t, int16_t& error);
// The 26 functions in the order of FunctionNames (SIN first, POS last).
extern const std::array<MathFunction, kFunctionCount> kMathFunctions;

// How each function's derivative is taken (the dual evaluations,
// DualOperations.h). A smooth function gives its slope f'(t) from t and
// r = f(t); a piecewise constant one says where it jumps; ABS has its corner.
enum class Shape : uint8_t { kSmooth, kCorner, kSteps };

struct FunctionDerivative {
  Shape shape;
  double (*slope)(double t, double r);  // kSmooth, kCorner: f'(t) away from the corner
  bool (*jumps_at)(double t);           // kSteps: true where f jumps
};

// FunctionNames order, with the C library's functions (DualOperations.cpp).
// A function rather than a global: a module that holds a copy of this code
// then keeps its own table instead of sharing the program's by name.
const std::array<FunctionDerivative, kFunctionCount>& FunctionDerivatives();

// --- The program's form as the dual and column evaluations take a form's
// --- rules (the wide form's are WideRules, WideOperations.h): the checks of
// --- a value read, of an intermediate and after a function, the five
// --- operators, the functions, and the letters the steps name.
struct ProgramRules {
  // The letters A..F, X, Y, Z as the steps number them.
  static constexpr int kLetters = 9;
  static constexpr int kLetterX = kStepLetterX;
  // The magnitude guard of "*" and "/" and the -80 bound of the power make
  // results 0 that do not follow their operands: constants.
  static constexpr bool kBoundsMakeZero = true;

  [[gnu::always_inline]] static bool Usable(double v) { return WithinReal6Range(v); }
  // Not Usable, for a double or a pair of lanes.
  template <typename T>
  [[gnu::always_inline]] static auto Unusable(T v) {
    return BeyondReal6(v);
  }
  template <typename T>
  [[gnu::always_inline]] static auto Negligible(T v) {
    return korvelan::Negligible(v);
  }
  template <typename T>
  [[gnu::always_inline]] static auto Overflows(T v) {
    return korvelan::Overflows(v);
  }
  template <int Op, typename T>
  [[gnu::always_inline]] static auto MoreThanPlain(T a, T b) {
    return korvelan::MoreThanPlain<Op>(a, b);
  }
  [[gnu::always_inline]] static double Add(double a, double b, int16_t& error) {
    return AddValues(a, b, error);
  }
  [[gnu::always_inline]] static double Subtract(double a, double b, int16_t& error) {
    return SubtractValues(a, b, error);
  }
  [[gnu::always_inline]] static double Multiply(double a, double b, int16_t& error) {
    return MultiplyValues(a, b, error);
  }
  [[gnu::always_inline]] static double Divide(double a, double b, int16_t& error) {
    return DivideValues(a, b, error);
  }
  template <typename NaturalLog>
  [[gnu::always_inline]] static double Power(double a, double b, int16_t& error, NaturalLog&& ln) {
    return PowerThrough(a, b, error, ln);
  }
  [[gnu::always_inline]] static const std::array<MathFunction, kFunctionCount>& Functions() {
    return kMathFunctions;
  }
  [[gnu::always_inline]] static const std::array<FunctionDerivative, kFunctionCount>&
  Derivatives() {
    return FunctionDerivatives();
  }
  // The logarithm of |a| that the slope of a**b along b takes.
  [[gnu::always_inline]] static double NaturalLog(double m) { return std::log(m); }
  // The column evaluation takes the functions one lane at a time.
  static constexpr bool kFunctionsOverLanes = false;
};

inline int16_t SettleFunctionResult(double computed, int16_t function_error, double& r) {
  return SettleFunctionResultOf<ProgramRules>(computed, function_error, r);
}
inline bool StandsAsComputed(double computed, int16_t function_error) {
  return StandsAsComputedOf<ProgramRules>(computed, function_error);
}

}  // namespace korvelan
