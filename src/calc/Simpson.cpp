/*
 * Sums weighted values of f in one sweep from a to b, and stops on the first failure held in the
 * status.
 */
#include "calc/Simpson.h"

#include "formula/MathOperations.h"
#include "platform/Real6.h"

namespace korvelan {

namespace {

// Keeps the first failure: a later evaluation must not hide it.
double Evaluate(const RealFunction& f, double x, int16_t& failed) {
  // A status of its own for each call, because f resets the one it is given and would erase an
  // earlier failure.
  int16_t status = 0;
  const double value = f(x, status);
  if (status != 0 && failed == 0) failed = status;
  if (failed == 0 && !FitsReal6(value)) failed = runtime_error::kOverflow;
  return value;
}

}  // namespace

double SimpsonIntegral(const RealFunction& f, double a, double b, int16_t& status) {
  status = 0;
  const double h = (b - a) / (2 * kSimpsonDoubleIntervals);
  double x = a;
  double sum = Evaluate(f, a, status);
  if (status != 0) return 0;
  for (int count = kSimpsonDoubleIntervals; count > 0 && status == 0; --count) {
    x += h;
    sum += 4 * Evaluate(f, x, status);
    x += h;
    sum += 2 * Evaluate(f, x, status);
  }
  if (status != 0) return 0;
  // For f = 1 on [0, 3], h is 0.03 and the sum is 1 + 50 * 6 - 1 = 300, so the integral is 300 *
  // 0.03 / 3 = 3.
  sum -= Evaluate(f, b, status);
  if (status != 0) return 0;
  const double integral = sum * h / 3;
  if (!FitsReal6(integral)) {
    status = runtime_error::kOverflow;
    return 0;
  }
  return integral;
}

}  // namespace korvelan
