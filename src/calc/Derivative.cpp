/*
 * Samples f on both sides of x and divides by the full width, 0.002, giving up at the first
 * failure.
 */
#include "calc/Derivative.h"

#include "formula/MathOperations.h"
#include "platform/Real6.h"

namespace korvelan {

double CentralDerivative(const RealFunction& f, double x, int16_t& status) {
  const double below = f(x - kDerivativeStep, status);
  if (status != 0) return 0;
  const double above = f(x + kDerivativeStep, status);
  if (status != 0) return 0;
  const double derivative = (above - below) / (2 * kDerivativeStep);
  // A difference of 1e36 would give 5e38, beyond the 6-byte range.
  if (!FitsReal6(derivative)) {
    status = runtime_error::kOverflow;
    return 0;
  }
  return derivative;
}

}  // namespace korvelan
