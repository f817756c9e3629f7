#pragma once
// The operations of the formula language on dual numbers, shared by the
// gradient evaluation of one point (FormulaGradient) and of a column of
// points (ColumnEvaluation): every value is computed by the very operation
// the evaluator uses (MathOperations), in the evaluator's order of checks,
// so values and error numbers are the evaluator's; the derivative of each
// operation stands next to it here. Internal to formula/.

#include <array>
#include <cmath>
#include <cstdint>

#include "formula/CompiledFormula.h"
#include "formula/DualNumber.h"
#include "formula/MathOperations.h"

namespace korvelan {

// --- The five operators: value as the evaluator computes it, then its
// --- derivative. Rules is the form's (ProgramRules, MathOperations.h, or
// --- WideRules, WideOperations.h).

// The derivative where the operation is plain, from the slopes its rule
// gives (MathOperations.h).
template <int Op, int K>
KORVELAN_INLINE Dual<K> PlainDual(const Dual<K>& a, const Dual<K>& b, double r) {
  const OperatorSlopes<double> slopes = PlainSlopes<Op>(a.value, b.value, r);
  return DualCombine(a, b, r, slopes.a, slopes.b);
}

template <typename Rules, int K>
KORVELAN_INLINE Dual<K> AddDual(const Dual<K>& a, const Dual<K>& b, int16_t& error) {
  return PlainDual<0>(a, b, Rules::Add(a.value, b.value, error));
}

template <typename Rules, int K>
KORVELAN_INLINE Dual<K> SubtractDual(const Dual<K>& a, const Dual<K>& b, int16_t& error) {
  return PlainDual<1>(a, b, Rules::Subtract(a.value, b.value, error));
}

// In the program's form a product of two non-zero values that comes out 0
// is the guard's "below 1E-36": a constant.
template <typename Rules, int K>
KORVELAN_INLINE Dual<K> MultiplyDual(const Dual<K>& a, const Dual<K>& b, int16_t& error) {
  const double r = Rules::Multiply(a.value, b.value, error);
  if (Rules::kBoundsMakeZero && r == 0 && a.value != 0 && b.value != 0)
    return DualCombine(a, b, r, 0, 0);
  return PlainDual<2>(a, b, r);
}

// d(a/b) = da / b - (a/b) db / b.
template <typename Rules, int K>
KORVELAN_INLINE Dual<K> DivideDual(const Dual<K>& a, const Dual<K>& b, int16_t& error) {
  const double r = Rules::Divide(a.value, b.value, error);
  if (error != 0) return a;
  if (Rules::kBoundsMakeZero && r == 0 && a.value != 0) return DualCombine(a, b, r, 0, 0);
  return PlainDual<3>(a, b, r);
}

// a**b as the form's power computes it, and ln|a| when it took it
// (have_ln). A power is a pure function of a and b: whoever remembers
// results (the gradient of one point) gives the same bits as this.
template <typename Rules>
struct DirectPower {
  KORVELAN_INLINE double operator()(double a, double b, int16_t& error, double& ln_a,
                                    bool& have_ln) const {
    have_ln = false;
    return Rules::Power(a, b, error, [&](double m) {
      ln_a = Rules::NaturalLog(m);
      have_ln = true;
      return ln_a;
    });
  }
};

// a**b = e^(b ln|a|) keeps its rule: d = a**b (db ln|a| + b da / a). In
// the program's form 0**b and a result that the exponential's -80 bound
// makes 0 are constants; in the wide form 0**b (b > 0) has the slope b
// 0**(b-1) along a (1 for b = 1, none below) and 0 along b. With a < 0 the
// exponent may only take whole values, so nothing along it has a
// derivative. `power` computes a**b as DirectPower does.
template <typename Rules, int K, typename Power>
KORVELAN_INLINE Dual<K> PowerDual(const Dual<K>& a, const Dual<K>& b, Power& power,
                                  int16_t& error) {
  // The logarithm the power takes (of |a|) serves the slope along b too.
  double ln_a = 0;
  bool have_ln = false;
  const double r = power(a.value, b.value, error, ln_a, have_ln);
  if (error != 0) return a;
  if constexpr (Rules::kBoundsMakeZero) {
    if (a.value == 0 || r == 0) return DualCombine(a, b, r, 0, 0);
  } else if (a.value == 0) {
    const double slope_a = b.value == 1 ? 1.0 : b.value > 1 ? 0.0 : kNoDerivative;
    return DualCombine(a, b, r, slope_a, 0);
  }
  // A constant exponent (X**2) needs no slope along it: its zero partials
  // contribute nothing whatever the slope.
  bool b_moves = false;
  KORVELAN_EACH_PART
  for (int p = 0; p < K; ++p) b_moves |= b.partial[p] != 0;
  double slope_b = 0;
  if (b_moves) slope_b = r * (have_ln ? ln_a : Rules::NaturalLog(std::fabs(a.value)));
  Dual<K> d = DualCombine(a, b, r, r * b.value / a.value, slope_b);
  if (a.value < 0) KORVELAN_EACH_PART
  for (int p = 0; p < K; ++p)
    if (b.DependsOn(p)) d.partial[p] = kNoDerivative;
  return d;
}

// Operator `op` (code order: + - * / **), inline.
template <typename Rules, int K, typename Power>
KORVELAN_INLINE Dual<K> OperateDual(int op, const Dual<K>& a, const Dual<K>& b, Power& power,
                                    int16_t& error) {
  switch (op) {
    case 0:
      return AddDual<Rules>(a, b, error);
    case 1:
      return SubtractDual<Rules>(a, b, error);
    case 2:
      return MultiplyDual<Rules>(a, b, error);
    case 3:
      return DivideDual<Rules>(a, b, error);
    default:
      return PowerDual<Rules>(a, b, power, error);
  }
}

// --- The 26 functions: how each one's derivative is taken is the form's
// --- (Rules::Derivatives(): FunctionDerivative, MathOperations.h).

// A function of the top value with the evaluator's check after it: below
// 1E-36 the result is 0 (a constant rule), beyond 1E36 error 21, then the
// function's own error. A result that is 0 by itself keeps its slope. On
// failure `top` is left as it was.
template <typename Rules, int K>
KORVELAN_INLINE bool ApplyFunctionDual(int function, Dual<K>& top, int16_t& error) {
  int16_t function_error = 0;
  const double computed =
      Rules::Functions()[static_cast<size_t>(function)](top.value, function_error);
  double r;  // -0 becomes 0
  const int16_t failure = SettleFunctionResultOf<Rules>(computed, function_error, r);
  if (failure != 0) {
    error = failure;
    return false;
  }
  if constexpr (K == 0) {
    // No partial: the value is all there is (the rules below only set it).
    top.value = r;
    return true;
  }
  if (Rules::Negligible(computed) && computed != 0) {
    top = DualConstantRule(top, 0);
    return true;
  }
  const FunctionDerivative& rule = Rules::Derivatives()[static_cast<size_t>(function)];
  switch (rule.shape) {
    case Shape::kSmooth:
      top = DualChain(top, r, rule.slope(top.value, r));
      break;
    case Shape::kCorner:
      top = rule.jumps_at(top.value) ? DualCorner(top, r)
                                     : DualChain(top, r, rule.slope(top.value, r));
      break;
    case Shape::kSteps:
      top = rule.jumps_at(top.value) ? DualJump(top, r) : DualConstantRule(top, r);
      break;
  }
  return true;
}

// The final check of an evaluation on the one value left: below 1E-36 it is
// 0 (a constant rule), beyond 1E36 error 21 (false).
template <typename Rules, int K>
KORVELAN_INLINE bool SettleResultDual(Dual<K>& result) {
  if (Rules::Overflows(result.value)) return false;
  if (Rules::Negligible(result.value)) {
    if (result.value != 0) result = DualConstantRule(result, 0);
    result.value = 0;  // -0 too
  }
  return true;
}

// The Dual slot of X; A..F take slots 1..6.
inline constexpr int kXPartial = 0;

// The parts a caller wants, in the order the duals carry them (X first,
// then A..F): part_of[s] for slot s < count.
struct WantedParts {
  std::array<int, kDualParts> part_of{};
  int count = 0;
};
inline WantedParts PartsOf(uint8_t wanted) {
  WantedParts parts;
  for (int p = 0; p < kDualParts; ++p)
    if ((wanted >> p & 1) != 0) parts.part_of[static_cast<size_t>(parts.count++)] = p;
  return parts;
}

}  // namespace korvelan
