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

}  // namespace korvelan
