#pragma once
// A value with its partial derivatives with respect to X (part 0) and the
// coefficients A..F (parts 1..6), as the gradient evaluation carries them on
// its stack. A partial that has no value (a corner, a jump, an infinite
// slope) is not-a-number and stays so through every later operation; the
// dependence bits say which letters reach the value at all, so that a
// corner marks only the parts that move it.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace korvelan {

inline constexpr int kDualParts = 7;

// No default member values: the evaluation's stack of 133 slots is left
// uninitialised, and every Dual it holds is made with Dual{} or a function
// below.
struct Dual {
  double value;
  std::array<double, kDualParts> partial;
  uint8_t depends;  // bit p: a letter of part p reaches this value

  bool DependsOn(int p) const { return (depends >> p & 1) != 0; }
};

inline constexpr double kNoDerivative = std::numeric_limits<double>::quiet_NaN();

// A letter's value with the unit derivative of its own part.
inline Dual DualLetter(double value, int part) {
  Dual d{};
  d.value = value;
  d.partial[part] = 1;
  d.depends = static_cast<uint8_t>(1u << part);
  return d;
}

// r = f(t) with f'(t) = slope. Parts that t does not depend on stay exactly
// 0, even for an infinite slope (whose product with a zero partial has no
// value).
inline Dual DualChain(const Dual& t, double r, double slope) {
  Dual d{};
  d.value = r;
  d.depends = t.depends;
  for (int p = 0; p < kDualParts; ++p)
    if (t.DependsOn(p)) d.partial[p] = slope * t.partial[p];
  return d;
}

// r = f(a, b) with slopes df/da and df/db; a zero partial contributes
// nothing whatever its slope.
inline Dual DualCombine(const Dual& a, const Dual& b, double r, double slope_a, double slope_b) {
  Dual d{};
  d.value = r;
  d.depends = a.depends | b.depends;
  for (int p = 0; p < kDualParts; ++p) {
    const double from_a = a.partial[p] == 0 ? 0 : slope_a * a.partial[p];
    const double from_b = b.partial[p] == 0 ? 0 : slope_b * b.partial[p];
    d.partial[p] = from_a + from_b;
  }
  return d;
}

// r where the rule gives a constant: derivatives 0, except that a partial
// that had no value keeps having none.
inline Dual DualConstantRule(const Dual& t, double r) {
  return DualChain(t, r, 0.0);
}

// Marks every part that t depends on as having no derivative (a jump of f at
// t: even a zero slope of t cannot tell whether t crosses it).
inline Dual DualJump(const Dual& t, double r) {
  Dual d = DualChain(t, r, 0.0);
  for (int p = 0; p < kDualParts; ++p)
    if (t.DependsOn(p)) d.partial[p] = kNoDerivative;
  return d;
}

// A corner of a continuous f at t (ABS at 0): the parts along which t moves
// have no derivative; along the others f does not move to first order.
inline Dual DualCorner(const Dual& t, double r) {
  Dual d = DualChain(t, r, 0.0);
  for (int p = 0; p < kDualParts; ++p)
    if (t.partial[p] != 0) d.partial[p] = kNoDerivative;
  return d;
}

}  // namespace korvelan
