#include "calc/RootFinders.h"

#include <cmath>

#include "formula/MathOperations.h"
#include "platform/Real6.h"

namespace korvelan {

namespace {

// f(x), or false with a non-zero status when it cannot be computed. A value
// that is not finite (only a hand-written f can give one) is an overflow.
bool Value(const RealFunction& f, double x, double& value, int16_t& status) {
  status = 0;
  value = f(x, status);
  if (status != 0) return false;
  if (!std::isfinite(value)) {
    status = runtime_error::kOverflow;
    return false;
  }
  return true;
}

}  // namespace

void NewtonSolve(const RealFunction& f, double& x, double y, int16_t& status) {
  double fx = 0;
  if (!Value(f, x, fx, status)) return;
  for (int step = 0; std::abs(y - fx) > kNewtonResidualBound && step < kNewtonStepLimit; ++step) {
    double h = x / 1000;
    if (h == 0) h = kNewtonZeroSubstitute;
    double above = 0, below = 0;
    if (!Value(f, x + h / 2, above, status)) return;
    if (!Value(f, x - h / 2, below, status)) return;
    double d = (above - below) / h;
    if (d == 0) d = kNewtonZeroSubstitute;
    // f(x) is fx: f is a function of x alone, so it is not evaluated again.
    const double next = x - (fx - y) / d;
    if (!FitsReal6(next)) {
      status = runtime_error::kOverflow;
      return;
    }
    x = next;
    if (!Value(f, x, fx, status)) return;
  }
  status =
      std::abs(y - fx) > kNewtonResidualBound ? solve_status::kNotSolved : solve_status::kSolved;
}

void BisectionSolve(const RealFunction& f, double& a, double& b, double y, int16_t& status) {
  status = solve_status::kSolved;
  for (int pass = 0; pass < kBisectionPasses; ++pass) {
    double fa = 0, fm = 0, fb = 0;
    if (!Value(f, a, fa, status)) return;
    if (!Value(f, (a + b) / 2, fm, status)) return;
    if (!Value(f, b, fb, status)) return;
    fa -= y;
    fm -= y;
    fb -= y;
    if ((fa > 0 && fm > 0 && fb > 0) || (fa < 0 && fm < 0 && fb < 0)) {
      status = solve_status::kNotSolved;
      return;
    }
    if ((fa > 0 && fm < 0) || (fa < 0 && fm > 0)) {
      b = (a + b) / 2;
    } else if ((fm > 0 && fb < 0) || (fm < 0 && fb > 0)) {
      a = (a + b) / 2;
    } else if (fa == 0) {
      b = a;
    } else if (fm == 0) {
      a = (a + b) / 2;
      b = a;
    } else if (fb == 0) {
      a = b;
    }
  }
}

}  // namespace korvelan
