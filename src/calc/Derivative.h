#pragma once
// The derivative of f at a point by a central difference with a fixed step.

#include <cstdint>

#include "calc/RealFunction.h"

namespace korvelan {

// The step is absolute: it does not scale with x.
inline constexpr double kDerivativeStep = 0.001;

// (f(x + 0.001) - f(x - 0.001)) / 0.002, f(x - 0.001) evaluated first.
// `status` is 0, the error number of the first evaluation that failed, or the
// evaluator's overflow when the quotient is beyond what a 6-byte real holds.
double CentralDerivative(const RealFunction& f, double x, int16_t& status);

}  // namespace korvelan
