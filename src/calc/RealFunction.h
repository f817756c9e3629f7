#pragma once
// F as the calculations on f see it: a function of x that gives a value and
// an evaluation status (0, or a run-time error number of the evaluator). The
// numerical parts take one of these, so they run on F as well as on any
// function a test writes by hand.

#include <cstdint>
#include <functional>

namespace korvelan {

// The value at x; `status` is set to 0 first, then to an error number when
// the value cannot be computed (the value is then meaningless).
using RealFunction = std::function<double(double x, int16_t& status)>;

// The compiled F with the current coefficients of the working state (read at
// every call, never copied).
RealFunction CurrentFunction();

// True when a 6-byte real can hold the result (finite, at most about
// 1.7E38). A result beyond that is reported as the evaluator's overflow,
// never shown nor kept.
bool IsStorableResult(double value);

}  // namespace korvelan
