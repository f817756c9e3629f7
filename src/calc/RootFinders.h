#pragma once
// The two ways of solving f(x) = Y: Newton's method with a numerical
// derivative, and the bisection of an interval. Pure functions over f; they
// report through a status, 0 meaning solved.
//
// A failed evaluation of f stops either method at once with that evaluation's
// error number (its value is meaningless, so nothing is computed from it).

#include <cstdint>

#include "calc/RealFunction.h"

namespace korvelan {

namespace solve_status {
inline constexpr int16_t kSolved = 0;
// Newton: |f(x) - Y| still above the bound after the last step allowed.
// Bisection: f - Y of one sign at both ends and in the middle.
inline constexpr int16_t kNotSolved = 1;
}  // namespace solve_status

inline constexpr int kNewtonStepLimit = 200;
inline constexpr double kNewtonResidualBound = 1e-6;   // on |f(x) - Y|, absolute
inline constexpr double kNewtonZeroSubstitute = 1e-6;  // for a zero step h or derivative d
inline constexpr int kBisectionPasses = 20;

// Newton from the starting value x: while |Y - f(x)| > 1e-6 and fewer than
// 200 steps, h = x / 1000 (1e-6 when that is 0), d = (f(x + h/2) - f(x - h/2))
// / h (1e-6 when that is 0), x = x - (f(x) - Y) / d. No damping and no
// divergence test. x holds the last iterate in every case; an iterate that a
// 6-byte real cannot hold is not taken (the status is then the evaluator's
// overflow). `status` is 0 when |f(x) - Y| <= 1e-6 at the end, else non-zero.
void NewtonSolve(const RealFunction& f, double& x, double y, int16_t& status);

// Exactly 20 passes over [a, b], each evaluating f(a) - Y, f(m) - Y and
// f(b) - Y (m the middle, in this order) and keeping the first half that the
// rules give: a sign change between a and m keeps [a, m]; else one between m
// and b keeps [m, b]; else a zero at a, m or b collapses the interval onto it.
// The same sign at all three points stops with kNotSolved. a and b are
// narrowed in place (also when the passes stop early); on success the root is
// their middle. The caller checks a < b first.
void BisectionSolve(const RealFunction& f, double& a, double& b, double y, int16_t& status);

}  // namespace korvelan
