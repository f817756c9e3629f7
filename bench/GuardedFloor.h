#pragma once
// The floor of the formula evaluator's cost: hand-written C++ of a formula
// that does what the evaluator must do and nothing more: the same guarded
// products and quotients, powers through exp(b ln|a|), each function with its
// domain test and the 1E-36 / 1E36 check after it, the inputs checked for the
// 6-byte range, the final check. Only the interpretation is missing.

#include <cmath>
#include <cstdint>

#include "formula/MathOperations.h"
#include "platform/Real6.h"

namespace korvelan::floor {

// Any failure ends the formula; the error number is not what is measured.
struct Guarded {
  int16_t error = 0;

  bool Inputs(double x, const double* k, int letters) {
    if (!WithinReal6Range(x)) error = runtime_error::kOverflow;
    for (int i = 0; i < letters; ++i)
      if (!WithinReal6Range(k[i])) error = runtime_error::kOverflow;
    return error == 0;
  }
  double Add(double a, double b) { return AddValues(a, b, error); }
  double Sub(double a, double b) { return SubtractValues(a, b, error); }
  double Mul(double a, double b) { return MultiplyValues(a, b, error); }
  double Div(double a, double b) { return DivideValues(a, b, error); }
  double Pow(double a, double b) { return PowerValues(a, b, error); }
  // The check that follows every function.
  double Settle(double r) {
    const double m = std::fabs(r);
    if (m < kTinyMagnitude) return 0;
    if (!(m <= kHugeMagnitude)) error = runtime_error::kOverflow;
    return r;
  }
  double Exp(double t) {
    if (t > kExpLimit) {
      error = runtime_error::kExponential;
      return t;
    }
    return Settle(t < -kExpLimit ? 0 : std::exp(t));
  }
  double Ln(double t) {
    if (t <= 0) {
      error = runtime_error::kLogarithm;
      return t;
    }
    return Settle(std::log(t));
  }
  double Sqrt(double t) {
    if (t < 0) {
      error = runtime_error::kSquareRoot;
      return t;
    }
    return Settle(std::sqrt(t));
  }
  double Sin(double t) { return Settle(std::sin(t)); }
  double Cos(double t) { return Settle(std::cos(t)); }
  double Abs(double t) { return Settle(std::fabs(t)); }
  double Atan(double t) { return Settle(std::atan(t)); }
  bool Hyperbolic(double t) {
    if (!(std::fabs(t) <= kLargestExpArgument)) error = runtime_error::kOverflow;
    return error == 0;
  }
  double Cosh(double t) {
    if (!Hyperbolic(t)) return t;
    return Settle((std::exp(t) + std::exp(-t)) / 2);
  }
  double Tanh(double t) {
    if (!Hyperbolic(t)) return t;
    const double ep = std::exp(t), em = std::exp(-t);
    return Settle((ep - em) / (ep + em));
  }
  double Final(double r) {
    const double m = std::fabs(r);
    if (!(m <= kHugeMagnitude)) error = runtime_error::kOverflow;
    return error != 0 ? 0 : (m < kTinyMagnitude ? 0 : r);
  }
};

}  // namespace korvelan::floor
