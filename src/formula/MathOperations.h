#pragma once
// The meaning of each operator and function of the formula language, as pure
// functions: each returns its value and sets `error` to a run-time error
// number when it fails (it leaves `error` alone otherwise). A failing function
// returns its argument unchanged, which the evaluator keeps in the top slot.
//
// Arithmetic is double; the limits are the 6-byte reals nearest to the
// program's constants (1E36, 1E-36, 1E18, 1E-18, pi), and an intermediate
// value that a 6-byte real cannot hold ends the evaluation with error 21.

#include <array>
#include <cmath>
#include <cstdint>

#include "formula/CompiledFormula.h"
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

// "+" and "-": a result beyond the 6-byte range is an overflow.
inline double AddValues(double a, double b, int16_t& error) {
  const double r = a + b;
  if (!WithinReal6Range(r)) error = runtime_error::kOverflow;
  return r;
}
inline double SubtractValues(double a, double b, int16_t& error) {
  const double r = a - b;
  if (!WithinReal6Range(r)) error = runtime_error::kOverflow;
  return r;
}

// True when the magnitude guard of "*" and "/" applies: both operands
// non-zero and at least one of them beyond 1E18 or below 1E-18.
inline bool MagnitudeGuardApplies(double a, double b) {
  const double ma = std::fabs(a);
  const double mb = std::fabs(b);
  return a != 0 && b != 0 &&
         (ma > kGuardHigh || ma < kGuardLow || mb > kGuardHigh || mb < kGuardLow);
}
// The guarded product and quotient, out of line: the decimal logarithm of
// the result decides between error 21, 0 and the plain result.
double GuardedProduct(double a, double b, int16_t& error);
double GuardedQuotient(double a, double b, int16_t& error);

inline double MultiplyValues(double a, double b, int16_t& error) {
  if (MagnitudeGuardApplies(a, b)) return GuardedProduct(a, b, error);
  return a * b;
}
inline double DivideValues(double a, double b, int16_t& error) {
  if (MagnitudeGuardApplies(a, b)) return GuardedQuotient(a, b, error);
  if (b == 0) {
    error = runtime_error::kDivisionByZero;
    return a;
  }
  return a / b;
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

// A function of the language: value of t, or t itself with `error` set.
using MathFunction = double (*)(double t, int16_t& error);
// The 26 functions in the order of FunctionNames (SIN first, POS last).
extern const std::array<MathFunction, kFunctionCount> kMathFunctions;

}  // namespace korvelan
