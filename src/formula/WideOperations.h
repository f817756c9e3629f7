#pragma once
// The rules of the wide form (WideFormula.h), as the dual and column
// evaluations take a form's rules (ProgramRules, MathOperations.h): doubles
// end to end, an operation without a finite value an error with the
// program's number, nothing flushed to 0, the program's sign rules for the
// power, whose whole exponents up to 64 in magnitude are multiplied out,
// the mathematical functions of WideMath.h. The evaluators are the
// program's own, on these rules.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "formula/MathOperations.h"
#include "formula/WideFormula.h"
#include "formula/WideMath.h"

namespace korvelan {

// Whole exponents of at most this magnitude are multiplied out.
inline constexpr double kWideMultipliedPowers = 64;

// a**b in the wide form: 0**b is 0 for b > 0 and has no value otherwise
// (error 5, as 0**0 in the program's form); a negative a takes only whole
// exponents, its sign by their parity; a result beyond the double range is
// error 5. `ln` is not used: the logarithm is taken, where needed, by the
// derivative.
double WidePower(double a, double b, int16_t& error);

// The 26 functions of the wide form, in the order of FunctionNames: the
// language's meaning with the functions of WideMath.h (SLEEF) and the domain
// tests of the program (TAN where the cosine is 0, ASIN beyond 1, ...);
// ATANH keeps the language's factor (twice the inverse hyperbolic tangent)
// and ANINT its cut of t + 0.5 toward zero.
extern const std::array<MathFunction, kFunctionCount> kWideMathFunctions;
// Their derivatives, the slopes through the same functions.
extern const std::array<FunctionDerivative, kFunctionCount> kWideFunctionDerivatives;

// The most lanes a WideLaneFunction takes at once.
inline constexpr int kWideLaneLimit = 64;

// A smooth function of the wide form over n <= kWideLaneLimit lanes, the
// one rule its value and slope come from: kWideMathFunctions and
// kWideFunctionDerivatives are one lane of it, the column evaluation a chunk.
struct WideLaneFunction {
  // r[l] = f(t[l]) for l < n (r is not t); false when some lane fails with
  // `error` (outside the domain, EXP beyond the range), whose r means
  // nothing.
  bool (*values)(const double* t, double* r, int n);
  // slope[l] = f'(t[l]), from t and r = f(t).
  void (*slopes)(const double* t, const double* r, double* slope, int n);
  int16_t error;
  // Where one computation gives both (SIN, COS): values and slopes at once,
  // the same bits as the two above; null elsewhere.
  bool (*values_and_slopes)(const double* t, double* r, double* slope, int n) = nullptr;
};
// FunctionNames order; null `values` for a function that is not smooth.
extern const std::array<WideLaneFunction, kFunctionCount> kWideLaneFunctions;

struct WideRules {
  static constexpr int kLetters = kWideLetters;
  static constexpr int kLetterX = kWideLetterX;
  static constexpr bool kBoundsMakeZero = false;
  // A whole exponent up to this magnitude is multiplied out (WidePower).
  static constexpr double kMultipliedPowers = kWideMultipliedPowers;

  [[gnu::always_inline]] static bool Usable(double v) { return std::isfinite(v); }
  template <typename T>
  [[gnu::always_inline]] static auto Unusable(T v) {
    return Overflows(v);
  }
  // Nothing is negligible: the comparison is false in every lane.
  template <typename T>
  [[gnu::always_inline]] static auto Negligible(T v) {
    return MagnitudeOf(v) < 0.0;
  }
  // Infinite or not a number.
  template <typename T>
  [[gnu::always_inline]] static auto Overflows(T v) {
    return Not(MagnitudeOf(v) <= std::numeric_limits<double>::max());
  }
  // + - * / do more than their plain arithmetic only where it has no finite
  // value (a zero divisor included).
  template <int Op, typename T>
  [[gnu::always_inline]] static auto MoreThanPlain(T a, T b) {
    return Overflows(PlainResult<Op>(a, b));
  }
  [[gnu::always_inline]] static double Add(double a, double b, int16_t& error) {
    return Checked(a + b, a, error);
  }
  [[gnu::always_inline]] static double Subtract(double a, double b, int16_t& error) {
    return Checked(a - b, a, error);
  }
  [[gnu::always_inline]] static double Multiply(double a, double b, int16_t& error) {
    return Checked(a * b, a, error);
  }
  [[gnu::always_inline]] static double Divide(double a, double b, int16_t& error) {
    if (b == 0) {
      error = runtime_error::kDivisionByZero;
      return a;
    }
    return Checked(a / b, a, error);
  }
  template <typename NaturalLog>
  [[gnu::always_inline]] static double Power(double a, double b, int16_t& error, NaturalLog&&) {
    return WidePower(a, b, error);
  }
  [[gnu::always_inline]] static const std::array<MathFunction, kFunctionCount>& Functions() {
    return kWideMathFunctions;
  }
  [[gnu::always_inline]] static const std::array<FunctionDerivative, kFunctionCount>&
  Derivatives() {
    return kWideFunctionDerivatives;
  }
  [[gnu::always_inline]] static double NaturalLog(double m) { return WideLog(m); }
  // True when WidePower takes a**b from the library's pow as it is (a > 0,
  // b neither 0 nor a whole exponent that is multiplied out).
  [[gnu::always_inline]] static bool PowerThroughLibrary(double a, double b) {
    return a > 0 && a <= std::numeric_limits<double>::max() && std::isfinite(b) && b != 0 &&
           !(b == std::trunc(b) && std::fabs(b) <= kWideMultipliedPowers);
  }
  // That pow over lanes, and the logarithm over lanes.
  static void PowerLanes(const double* a, const double* b, double* r, int n) {
    WidePowArray(a, b, r, static_cast<size_t>(n));
  }
  static void NaturalLogLanes(const double* m, double* out, int n) {
    WideMathArray(WideMathFunction::kLog, m, out, static_cast<size_t>(n));
  }
  // The column evaluation applies a smooth function to a chunk at once
  // (kWideLaneFunctions).
  static constexpr bool kFunctionsOverLanes = true;
  [[gnu::always_inline]] static const std::array<WideLaneFunction, kFunctionCount>&
  LaneFunctions() {
    return kWideLaneFunctions;
  }

 private:
  // A result without a finite value is an overflow; the left operand stays.
  [[gnu::always_inline]] static double Checked(double r, double a, int16_t& error) {
    if (std::isfinite(r)) return r;
    error = runtime_error::kOverflow;
    return a;
  }
};

}  // namespace korvelan
