#include "formula/MathOperations.h"

namespace korvelan {

namespace {

using namespace runtime_error;

constexpr double kLn10 = 2.302585092994045684;
constexpr double kHalfPi = kProgramPi / 2;
constexpr double kLargestFactorialArgument = 33.0;

double Log10(double x) {
  return std::log(x) / kLn10;
}

// Sets `error` and keeps the argument, the outcome of every failing function.
double Fail(double t, int16_t& error, int16_t number) {
  error = number;
  return t;
}

// The exponentials of the hyperbolic functions are the plain exponential;
// beyond about 88 one of them leaves the 6-byte range.
bool HyperbolicOverflows(double t) {
  return !(std::fabs(t) <= kLargestExpArgument);
}

double Tan(double t, int16_t& error) {
  const double c = std::cos(t);
  if (c == 0) return Fail(t, error, kTangent);
  return std::sin(t) / c;
}

double Sinh(double t, int16_t& error) {
  if (HyperbolicOverflows(t)) return Fail(t, error, kOverflow);
  return (std::exp(t) - std::exp(-t)) / 2;
}

double Cosh(double t, int16_t& error) {
  if (HyperbolicOverflows(t)) return Fail(t, error, kOverflow);
  return (std::exp(t) + std::exp(-t)) / 2;
}

double Tanh(double t, int16_t& error) {
  if (HyperbolicOverflows(t)) return Fail(t, error, kOverflow);
  const double ep = std::exp(t);
  const double em = std::exp(-t);
  return (ep - em) / (ep + em);
}

double Asin(double t, int16_t& error) {
  if (std::fabs(t) > 1) return Fail(t, error, kArcSine);
  if (t == 1) return kHalfPi;
  if (t == -1) return -kHalfPi;
  return std::atan(t / std::sqrt(1 - t * t));
}

double Acos(double t, int16_t& error) {
  if (std::fabs(t) > 1) return Fail(t, error, kArcCosine);
  if (t == 0) return kHalfPi;
  if (t == 1) return 0;
  if (t == -1) return kProgramPi;
  return kHalfPi - std::atan(t / std::sqrt(1 - t * t));
}

double Atan(double t, int16_t&) {
  return std::atan(t);
}

// t * t leaves the 6-byte range beyond about 1.3E19; for a large negative t
// the sum t + sqrt(t * t + 1) reaches 0, whose logarithm does not exist.
double Asinh(double t, int16_t& error) {
  if (!(std::fabs(t) <= kLargestSquareRoot)) return Fail(t, error, kOverflow);
  const double sum = t + std::sqrt(t * t + 1);
  if (sum <= 0) return Fail(t, error, kOverflow);
  return std::log(sum);
}

double Acosh(double t, int16_t& error) {
  if (t < 1) return Fail(t, error, kArcCosineHyp);
  if (!(t <= kLargestSquareRoot)) return Fail(t, error, kOverflow);
  return std::log(t + std::sqrt(t * t - 1));
}

// Twice the inverse hyperbolic tangent: the program has no factor 1/2 here.
double Atanh(double t, int16_t& error) {
  if (std::fabs(t) >= 1) return Fail(t, error, kArcTangentHyp);
  return std::log((1 + t) / (1 - t));
}

double Log(double t, int16_t& error) {
  if (t <= 0) return Fail(t, error, kLogarithm);
  return Log10(t);
}

double Cotan(double t, int16_t& error) {
  const double s = std::sin(t);
  if (s == 0) return Fail(t, error, kCotangent);
  return std::cos(t) / s;
}

// Near 0 the two exponentials compute to the same value; the quotient then
// does not exist either.
double Cotanh(double t, int16_t& error) {
  if (t == 0) return Fail(t, error, kCotangentHyp);
  if (HyperbolicOverflows(t)) return Fail(t, error, kOverflow);
  const double ep = std::exp(t);
  const double em = std::exp(-t);
  if (ep == em) return Fail(t, error, kCotangentHyp);
  return (ep + em) / (ep - em);
}

double Int(double t, int16_t&) {
  return std::trunc(t);
}
double Abs(double t, int16_t&) {
  return std::fabs(t);
}
double Anint(double t, int16_t&) {
  return std::trunc(t + 0.5);
}

double Sign(double t, int16_t&) {
  if (t == 0) return 0;
  return t / std::fabs(t);
}

// The domain test comes first, so a non-number never reaches the product.
double Fact(double t, int16_t& error) {
  if (t < 0 || t > kLargestFactorialArgument || t != t) return Fail(t, error, kFactorial);
  const int n = static_cast<int>(std::trunc(t));
  double product = 1;
  for (int k = 2; k <= n; ++k) product *= k;
  return product;
}

double Neg(double t, int16_t&) {
  return t < 0 ? 1 : 0;
}
double Pos(double t, int16_t&) {
  return t >= 0 ? 1 : 0;
}

}  // namespace

const std::array<MathFunction, kFunctionCount> kMathFunctions = {
    SineOf, CosineOf, Tan,   Sinh,          Cosh,        Tanh, Asin,         Acos,  Atan,
    Asinh,  Acosh,    Atanh, ExponentialOf, LogarithmOf, Log,  SquareRootOf, Cotan, Cotanh,
    Int,    Abs,      Anint, Sign,          Int,         Fact, Neg,          Pos};

double GuardedProduct(double a, double b, int16_t& error) {
  const double s = Log10(std::fabs(a)) + Log10(std::fabs(b));
  if (s > 36) {
    error = kOverflow;
    return a;
  }
  if (s < -36) return 0;
  return a * b;
}

double GuardedQuotient(double a, double b, int16_t& error) {
  const double s = Log10(std::fabs(a)) - Log10(std::fabs(b));
  if (s > 36) {
    error = kOverflow;
    return a;
  }
  if (s < -36) return 0;
  return a / b;
}

}  // namespace korvelan
