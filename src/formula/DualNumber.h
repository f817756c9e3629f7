#pragma once
// A value with its partial derivatives, as the gradient evaluation carries
// them on its stack. Only the partials a caller wants are carried: they are
// given K consecutive parts (the program's form: K <= 7, in the order X,
// A..F; the wide form: up to 64 coefficients), so that every loop here runs
// over K and the compiler unrolls it. A partial that has no
// value (a corner, a jump, an infinite slope) is not-a-number and stays so
// through every later operation; the dependence bits say which letters reach
// the value at all, so that a corner marks only the parts that move it. The
// parts are independent of one another, so leaving a part out changes no
// other part.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace korvelan {

inline constexpr int kDualParts = 7;

// The operations below run once per step of every gradient evaluation: they
// must not become calls that pass a Dual through memory.
#define KORVELAN_INLINE [[gnu::always_inline]] inline
// Before every loop over the parts: unrolled, each part is a variable of its
// own that stays in a register, where a loop would keep the dual in memory
// and copy it back wider than it was written.
#define KORVELAN_EACH_PART _Pragma("GCC unroll 8")

// The dependence bits of K parts: a byte for the program's seven.
template <int K>
using PartMask = std::conditional_t<(K <= 8), uint8_t, uint64_t>;
static_assert(sizeof(PartMask<64>) * 8 >= 64);

// No default member values: the evaluation's stack is left uninitialised,
// and every Dual it holds is made by a function below.
template <int K>
struct Dual {
  double value;
  std::array<double, K> partial;
  PartMask<K> depends;  // bit p: a letter of part p reaches this value

  bool DependsOn(int p) const { return (depends >> p & 1) != 0; }
};

inline constexpr double kNoDerivative = std::numeric_limits<double>::quiet_NaN();

// A value that no wanted letter reaches: a constant, or a letter whose part
// is not carried.
template <int K>
KORVELAN_INLINE Dual<K> DualConstant(double value) {
  Dual<K> d;
  d.value = value;
  d.partial.fill(0);
  d.depends = 0;
  return d;
}

// A letter's value with the unit derivative of its own part (part < K).
template <int K>
KORVELAN_INLINE Dual<K> DualLetter(double value, int part) {
  Dual<K> d = DualConstant<K>(value);
  d.partial[part] = 1;
  d.depends = static_cast<PartMask<K>>(PartMask<K>{1} << part);
  return d;
}

// r = f(t) with f'(t) = slope. Parts that t does not depend on stay exactly
// 0, even for an infinite slope (whose product with a zero partial has no
// value).
template <int K>
KORVELAN_INLINE Dual<K> DualChain(const Dual<K>& t, double r, double slope) {
  Dual<K> d;
  d.value = r;
  d.depends = t.depends;
  KORVELAN_EACH_PART
  for (int p = 0; p < K; ++p) d.partial[p] = t.DependsOn(p) ? slope * t.partial[p] : 0;
  return d;
}

// r = f(a, b) with slopes df/da and df/db; a zero partial contributes
// nothing whatever its slope.
template <int K>
KORVELAN_INLINE Dual<K> DualCombine(const Dual<K>& a, const Dual<K>& b, double r, double slope_a,
                                    double slope_b) {
  Dual<K> d;
  d.value = r;
  d.depends = a.depends | b.depends;
  KORVELAN_EACH_PART
  for (int p = 0; p < K; ++p) {
    const double from_a = a.partial[p] == 0 ? 0 : slope_a * a.partial[p];
    const double from_b = b.partial[p] == 0 ? 0 : slope_b * b.partial[p];
    d.partial[p] = from_a + from_b;
  }
  return d;
}

// r where the rule gives a constant: derivatives 0, except that a partial
// that had no value keeps having none.
template <int K>
KORVELAN_INLINE Dual<K> DualConstantRule(const Dual<K>& t, double r) {
  return DualChain(t, r, 0.0);
}

// Marks every part that t depends on as having no derivative (a jump of f at
// t: even a zero slope of t cannot tell whether t crosses it).
template <int K>
KORVELAN_INLINE Dual<K> DualJump(const Dual<K>& t, double r) {
  Dual<K> d = DualChain(t, r, 0.0);
  KORVELAN_EACH_PART
  for (int p = 0; p < K; ++p)
    if (t.DependsOn(p)) d.partial[p] = kNoDerivative;
  return d;
}

// A corner of a continuous f at t (ABS at 0): the parts along which t moves
// have no derivative; along the others f does not move to first order.
template <int K>
KORVELAN_INLINE Dual<K> DualCorner(const Dual<K>& t, double r) {
  Dual<K> d = DualChain(t, r, 0.0);
  KORVELAN_EACH_PART
  for (int p = 0; p < K; ++p)
    if (t.partial[p] != 0) d.partial[p] = kNoDerivative;
  return d;
}

// The wide form carries its parts in a few sizes, so that a handful of
// evaluations serve every count up to 64: run.template operator()<K>() with
// the smallest K of them that holds `parts` (a part no letter carries stays
// 0).
template <typename Run>
inline auto WithCarriedParts(int parts, Run&& run) {
  if (parts == 0) return run.template operator()<0>();
  if (parts == 1) return run.template operator()<1>();
  if (parts == 2) return run.template operator()<2>();
  if (parts == 3) return run.template operator()<3>();
  if (parts == 4) return run.template operator()<4>();
  if (parts <= 6) return run.template operator()<6>();
  if (parts <= 8) return run.template operator()<8>();
  if (parts <= 16) return run.template operator()<16>();
  if (parts <= 32) return run.template operator()<32>();
  return run.template operator()<64>();
}

}  // namespace korvelan
