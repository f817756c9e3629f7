#pragma once
// The operations of the column evaluation on a chunk of lanes, for either
// form's Rules (ProgramRules, MathOperations.h; WideRules,
// WideOperations.h): the operands of a step lane by lane, the five
// operators (the plain pass two lanes at a time where no lane needs more,
// the language's operation on every lane otherwise), the functions and the
// final check. Every figure is the one the dual operations of one point
// (DualOperations.h) give. Internal to formula/ (ColumnEvaluation.cpp).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "formula/ColumnEvaluation.h"
#include "formula/DualNumber.h"
#include "formula/DualOperations.h"
#include "formula/LanePair.h"
#include "formula/MathOperations.h"

namespace korvelan::column_lanes {

using runtime_error::kOverflow;

constexpr int kLanes = static_cast<int>(kColumnChunk);

// A lane keeps the first error it met.
KORVELAN_INLINE void KeepFirst(int16_t& kept, int16_t error) {
  kept = kept != 0 ? kept : error;
}

// slope * partial where the partial is not 0, else +0: DualCombine's "a zero
// partial contributes nothing whatever its slope", without a branch.
KORVELAN_INLINE LanePair Contribution(LanePair slope, LanePair partial) {
  const LanePairMask moves = partial != SamePair(0);
  return reinterpret_cast<LanePair>(reinterpret_cast<LanePairMask>(slope * partial) & moves);
}

// std::isfinite of each lane: neither an infinity nor NaN.
KORVELAN_INLINE LanePairMask Finite(LanePair v) {
  return MagnitudeOf(v) <= SamePair(std::numeric_limits<double>::max());
}

// Rules is the form's (ProgramRules, MathOperations.h; WideRules,
// WideOperations.h): the same steps run on either.
//
// A slot of the stack is a column of values followed by one column per
// part: value of lane l at [l], part p at [(p + 1) * kLanes + l]. Which
// letters reach a slot does not depend on the lane (every rule keeps or
// joins the dependences of its operands), so it is kept once per slot.
template <int K>
inline constexpr int kSlotDoubles = (K + 1) * kLanes;

template <int K>
KORVELAN_INLINE void ScatterLane(double* slot, int lane, const Dual<K>& d) {
  slot[lane] = d.value;
  KORVELAN_EACH_PART
  for (int p = 0; p < K; ++p) slot[(p + 1) * kLanes + lane] = d.partial[static_cast<size_t>(p)];
}

// An operand of a step, lane by lane: a stack slot, a value that is the same
// in every lane (a constant, a coefficient, Y or Z), or X, each lane's own.
template <int K>
struct SlotLanes {
  const double* slot;
  PartMask<K> depends;
  KORVELAN_INLINE PartMask<K> Depends() const { return depends; }
  KORVELAN_INLINE LanePair ValuePair(int lane) const { return LoadPair(slot + lane); }
  KORVELAN_INLINE LanePair PartialPair(int p, int lane) const {
    return LoadPair(slot + (p + 1) * kLanes + lane);
  }
  KORVELAN_INLINE Dual<K> At(int lane) const {
    Dual<K> d;
    d.value = slot[lane];
    KORVELAN_EACH_PART
    for (int p = 0; p < K; ++p) d.partial[static_cast<size_t>(p)] = slot[(p + 1) * kLanes + lane];
    d.depends = depends;
    return d;
  }
};
template <int K>
struct SameLanes {
  Dual<K> d;
  KORVELAN_INLINE PartMask<K> Depends() const { return d.depends; }
  KORVELAN_INLINE LanePair ValuePair(int) const { return SamePair(d.value); }
  KORVELAN_INLINE LanePair PartialPair(int p, int) const {
    return SamePair(d.partial[static_cast<size_t>(p)]);
  }
  KORVELAN_INLINE Dual<K> At(int) const { return d; }
};
template <int K>
struct XLanes {
  Dual<K> unit;  // X's partials; its value is the lane's
  const double* x;
  KORVELAN_INLINE PartMask<K> Depends() const { return unit.depends; }
  KORVELAN_INLINE LanePair ValuePair(int lane) const { return LoadPair(x + lane); }
  KORVELAN_INLINE LanePair PartialPair(int p, int) const {
    return SamePair(unit.partial[static_cast<size_t>(p)]);
  }
  KORVELAN_INLINE Dual<K> At(int lane) const {
    Dual<K> d = unit;
    d.value = x[lane];
    return d;
  }
};

// The parts of a slot whose columns are known to hold +0 in every lane of
// the chunk (a part that nothing reaches is +0): a step that would write
// those zeros again leaves them. Every writer of a slot sets it anew.
template <int K>
KORVELAN_INLINE bool KnownZero(PartMask<K> zeroed, int p) {
  return (zeroed >> p & 1) != 0;
}

// The operand's lanes 0..n-1 (n even) into the slot `slot`, value and parts,
// a pair at a time: what ScatterLane of each lane's At gives.
template <int K, typename Operand>
KORVELAN_INLINE void FillSlot(double* slot, PartMask<K>& zeroed, const Operand& operand, int n) {
  for (int lane = 0; lane < n; lane += 2) StorePair(slot + lane, operand.ValuePair(lane));
  const PartMask<K> depends = operand.Depends();
  KORVELAN_EACH_PART
  for (int p = 0; p < K; ++p) {
    if ((depends >> p & 1) == 0 && KnownZero<K>(zeroed, p)) continue;
    for (int lane = 0; lane < n; lane += 2)
      StorePair(slot + (p + 1) * kLanes + lane, operand.PartialPair(p, lane));
  }
  zeroed = static_cast<PartMask<K>>(~depends);
}

// True when `test` (a mask of the lane pair at 0, 2, ..., n - 2) holds in
// some lane. The count (negated) of such lanes: a sum of the comparisons'
// -1s stays in vector registers, where an "or" of them becomes selects. The
// checks of every chunk go through here rather than lane by lane: a loop of
// a few instructions per lane, taken branches among them, costs more, and
// how much more hangs on where the code happens to fall.
template <typename Test>
KORVELAN_INLINE bool SomeLane(int n, Test&& test) {
  LanePairMask count = {0, 0};
  for (int lane = 0; lane < n; lane += 2) count += test(lane);
  return (count[0] | count[1]) != 0;
}

// True when some lane of + - * / is one where the operation does more than
// its plain arithmetic (MoreThanPlain: in the program's form a result beyond
// the 6-byte range, the magnitude guard, a zero divisor; in the wide form a
// result without a finite value).
template <typename Rules, int Op, typename Left, typename Right>
KORVELAN_INLINE bool SomeLaneUnusual(const Left& left, const Right& right, int n) {
  return SomeLane(n, [&](int lane) {
    return Rules::template MoreThanPlain<Op>(left.ValuePair(lane), right.ValuePair(lane));
  });
}

// The parts of an operation's result into the slot `out`, each as
// DualCombine makes it from the slopes slopes_at(lane) gives for a pair of
// lanes. A part that neither operand depends on is +0 in every lane. out
// may be the slot of the left operand: each part reads only the same part.
template <int K, typename Left, typename Right, typename SlopesAt>
KORVELAN_INLINE void PartsFromSlopes(double* out, PartMask<K> depends, PartMask<K> zeroed,
                                     const Left& left, const Right& right, int n,
                                     SlopesAt&& slopes_at) {
  KORVELAN_EACH_PART
  for (int p = 0; p < K; ++p) {
    double* const part = out + (p + 1) * kLanes;
    if ((depends >> p & 1) == 0) {
      if (!KnownZero<K>(zeroed, p)) std::fill(part, part + n, 0.0);
      continue;
    }
    // A part that one operand does not depend on is 0 there in every lane,
    // whose contribution is +0: the other's alone, plus +0 (-0 becomes +0,
    // as in the sum of both).
    const bool a_moves = (left.Depends() >> p & 1) != 0;
    const bool b_moves = (right.Depends() >> p & 1) != 0;
    const auto each_pair = [&](auto&& partial_of) {
      for (int lane = 0; lane < n; lane += 2) {
        const OperatorSlopes<LanePair> slopes = slopes_at(lane);
        StorePair(part + lane, partial_of(slopes.a, slopes.b, lane));
      }
    };
    if (a_moves && b_moves) {
      each_pair([&](LanePair slope_a, LanePair slope_b, int lane) {
        return Contribution(slope_a, left.PartialPair(p, lane)) +
               Contribution(slope_b, right.PartialPair(p, lane));
      });
    } else if (a_moves) {
      each_pair([&](LanePair slope_a, LanePair, int lane) {
        return Contribution(slope_a, left.PartialPair(p, lane)) + SamePair(0);
      });
    } else {
      each_pair([&](LanePair, LanePair slope_b, int lane) {
        return SamePair(0) + Contribution(slope_b, right.PartialPair(p, lane));
      });
    }
  }
}

// + - * / where no lane is unusual, two lanes at a time: the plain value,
// and each part as DualCombine makes it from the slopes the operation gives
// there. Away from the guards a product or quotient of non-zero values is
// never 0 in the program's form, so the rules' constant cases do not arise
// (the wide form has none). A part that neither
// operand depends on is +0 in every lane without an error. out may be the
// slot of the left operand: the values are written last, and each part
// reads only the same part.
template <int K, int Op, typename Left, typename Right>
KORVELAN_INLINE void PlainLanes(double* out, PartMask<K> depends, PartMask<K>& zeroed,
                                const Left& left, const Right& right, int n) {
  constexpr bool kSlopesVary = Op >= 2;
  double slopes_a[kSlopesVary ? kLanes : 1];
  double slopes_b[kSlopesVary ? kLanes : 1];
  if constexpr (kSlopesVary && K > 0) {
    for (int lane = 0; lane < n; lane += 2) {
      const LanePair a = left.ValuePair(lane), b = right.ValuePair(lane);
      const OperatorSlopes<LanePair> slopes = PlainSlopes<Op>(a, b, PlainResult<Op>(a, b));
      StorePair(slopes_a + lane, slopes.a);
      StorePair(slopes_b + lane, slopes.b);
    }
  }
  PartsFromSlopes<K>(out, depends, zeroed, left, right, n, [&](int lane) {
    if constexpr (kSlopesVary) {
      return OperatorSlopes<LanePair>{LoadPair(slopes_a + lane), LoadPair(slopes_b + lane)};
    } else {
      // + and -: the same slopes at every value.
      const LanePair any = SamePair(0);
      return PlainSlopes<Op>(any, any, any);
    }
  });
  for (int lane = 0; lane < n; lane += 2)
    StorePair(out + lane, PlainResult<Op>(left.ValuePair(lane), right.ValuePair(lane)));
  zeroed = static_cast<PartMask<K>>(~depends);
}

// a**b over the whole chunk at once, for a form whose mathematics runs over
// lanes (WideRules), where every lane takes its power from the library's pow
// (Rules::PowerThroughLibrary) and gets a finite result: the value, and the
// parts from the slopes PowerDual gives, r b / a along a and r ln a along b;
// false, with the slot untouched, otherwise.
template <typename Rules, int K, typename Left, typename Right>
KORVELAN_INLINE bool PowerOverLanes(double* out, PartMask<K> depends, PartMask<K>& zeroed,
                                    const Left& left, const Right& right, int n) {
  double a[kLanes] = {}, b[kLanes] = {}, r[kLanes];  // (zeros: the compiler cannot see n)
  for (int lane = 0; lane < n; lane += 2) {
    StorePair(a + lane, left.ValuePair(lane));
    StorePair(b + lane, right.ValuePair(lane));
  }
  // (A whole exponent, the common case that is multiplied out, stops at the
  // first lane.)
  for (int lane = 0; lane < n; ++lane)
    if (!Rules::PowerThroughLibrary(a[lane], b[lane])) return false;
  Rules::PowerLanes(a, b, r, n);
  if (SomeLane(n, [&](int lane) { return Not(Finite(LoadPair(r + lane))); })) return false;
  if constexpr (K > 0) {
    double slopes_a[kLanes], slopes_b[kLanes];
    for (int lane = 0; lane < n; lane += 2) {
      const LanePair ra = LoadPair(r + lane);
      StorePair(slopes_a + lane, ra * LoadPair(b + lane) / LoadPair(a + lane));
    }
    if (right.Depends() != 0) {
      Rules::NaturalLogLanes(a, slopes_b, n);
      for (int lane = 0; lane < n; lane += 2)
        StorePair(slopes_b + lane, LoadPair(r + lane) * LoadPair(slopes_b + lane));
    }
    PartsFromSlopes<K>(out, depends, zeroed, left, right, n, [&](int lane) {
      return OperatorSlopes<LanePair>{LoadPair(slopes_a + lane), right.Depends() != 0
                                                                     ? LoadPair(slopes_b + lane)
                                                                     : SamePair(0)};
    });
  }
  std::copy(r, r + n, out);
  zeroed = static_cast<PartMask<K>>(~depends);
  return true;
}

// a**b for an exponent the same in every lane that no letter reaches, whole
// and within the multiplied powers (X**2, (1+B*X)**(-1)), where the wide
// form multiplies it out: WidePower's squarings, a pair at a time, and the
// parts from PowerDual's slope r b / a. Only where every lane's a is not 0
// and its result finite; false, with the slot untouched, otherwise.
template <typename Rules, int K, typename Left, typename Right>
KORVELAN_INLINE bool WholePowerOverLanes(double* out, PartMask<K> depends, PartMask<K>& zeroed,
                                         const Left& left, const Right& right, int n) {
  if (right.Depends() != 0) return false;
  const double b = right.ValuePair(0)[0];
  if (b == 0 || b != std::trunc(b) || !(std::fabs(b) <= Rules::kMultipliedPowers)) return false;
  if constexpr (!std::is_same_v<Right, SameLanes<K>>) {
    if (SomeLane(n, [&](int lane) { return right.ValuePair(lane) != SamePair(b); })) return false;
  }
  const auto whole = static_cast<unsigned>(std::fabs(b));
  const double half = b / 2;
  const bool odd = half != std::trunc(half);
  double r[kLanes];
  LanePairMask unusual = {0, 0};
  for (int lane = 0; lane < n; lane += 2) {
    const LanePair a = left.ValuePair(lane);
    LanePair result = SamePair(1);
    LanePair base = MagnitudeOf(a);
    for (unsigned k = whole; k != 0;) {
      if ((k & 1u) != 0) result *= base;
      k >>= 1;
      if (k != 0) base *= base;
    }
    if (b < 0) result = SamePair(1) / result;
    unusual += (a == SamePair(0)) + Not(Finite(result));
    // The sign of an odd power of a negative a.
    if (odd)
      result = reinterpret_cast<LanePair>(
          reinterpret_cast<LanePairMask>(result) |
          (reinterpret_cast<LanePairMask>(a) & reinterpret_cast<LanePairMask>(SamePair(-0.0))));
    StorePair(r + lane, result);
  }
  if ((unusual[0] | unusual[1]) != 0) return false;
  if constexpr (K > 0) {
    double slopes_a[kLanes];
    for (int lane = 0; lane < n; lane += 2)
      StorePair(slopes_a + lane, LoadPair(r + lane) * SamePair(b) / left.ValuePair(lane));
    PartsFromSlopes<K>(out, depends, zeroed, left, right, n, [&](int lane) {
      return OperatorSlopes<LanePair>{LoadPair(slopes_a + lane), SamePair(0)};
    });
  }
  std::copy(r, r + n, out);
  zeroed = static_cast<PartMask<K>>(~depends);
  return true;
}

// Operator Op on lanes 0..n-1 (n even) into the slot `out`: the plain pass
// when no lane needs more (in the wide form, a power through the library's
// pow over the whole chunk), otherwise the language's operation itself on
// every lane.
template <typename Rules, int K, int Op, typename Left, typename Right>
void OperatorLanes(double* out, PartMask<K>& out_depends, PartMask<K>& zeroed, const Left& left,
                   const Right& right, int16_t* errors, int n) {
  out_depends = left.Depends() | right.Depends();
  if constexpr (Op < 4) {
    if (!SomeLaneUnusual<Rules, Op>(left, right, n))
      return PlainLanes<K, Op>(out, out_depends, zeroed, left, right, n);
  } else if constexpr (Rules::kFunctionsOverLanes) {
    if (WholePowerOverLanes<Rules, K>(out, out_depends, zeroed, left, right, n)) return;
    if (PowerOverLanes<Rules, K>(out, out_depends, zeroed, left, right, n)) return;
  }
  zeroed = 0;
  DirectPower<Rules> power;
  for (int lane = 0; lane < n; ++lane) {
    int16_t error = 0;
    ScatterLane(out, lane, OperateDual<Rules>(Op, left.At(lane), right.At(lane), power, error));
    KeepFirst(errors[lane], error);
  }
}

template <typename Rules, int K, typename Left, typename Right>
KORVELAN_INLINE void Combine(int op, double* out, PartMask<K>& out_depends, PartMask<K>& zeroed,
                             const Left& left, const Right& right, int16_t* errors, int n) {
  switch (op) {
    case 0:
      return OperatorLanes<Rules, K, 0>(out, out_depends, zeroed, left, right, errors, n);
    case 1:
      return OperatorLanes<Rules, K, 1>(out, out_depends, zeroed, left, right, errors, n);
    case 2:
      return OperatorLanes<Rules, K, 2>(out, out_depends, zeroed, left, right, errors, n);
    case 3:
      return OperatorLanes<Rules, K, 3>(out, out_depends, zeroed, left, right, errors, n);
    default:
      return OperatorLanes<Rules, K, 4>(out, out_depends, zeroed, left, right, errors, n);
  }
}

constexpr int kExpFunction = 12;  // FunctionNames order

// The parts of a function's result r = f(t) in the slot `top`, from each
// lane's slope: DualChain lane by lane (a part that t does not depend on
// is +0).
template <int K>
KORVELAN_INLINE void ChainLanes(double* top, PartMask<K>& zeroed, const double* slope,
                                PartMask<K> depends, int n) {
  KORVELAN_EACH_PART
  for (int p = 0; p < K; ++p) {
    double* part = top + (p + 1) * kLanes;
    if ((depends >> p & 1) == 0) {
      if (!KnownZero<K>(zeroed, p)) std::fill(part, part + n, 0.0);
      continue;
    }
    for (int lane = 0; lane < n; ++lane) part[lane] = slope[lane] * part[lane];
  }
  zeroed = static_cast<PartMask<K>>(~depends);
}

// A smooth function of a form that applies it over lanes (WideRules), on the
// whole chunk at once: its values, and where every lane stands as computed
// (no error, within the range), its slopes and the chain; false, with the
// slot untouched, otherwise.
template <typename Rules, int K>
KORVELAN_INLINE bool SmoothOverLanes(int function, double* top, PartMask<K>& zeroed,
                                     PartMask<K> depends, int n) {
  const auto& rule = Rules::LaneFunctions()[static_cast<size_t>(function)];
  if (rule.values == nullptr) return false;
  double r[kLanes];
  double slope[kLanes];
  const bool together = K > 0 && rule.values_and_slopes != nullptr;
  if (!(together ? rule.values_and_slopes(top, r, slope, n) : rule.values(top, r, n))) return false;
  if (SomeLane(n, [&](int lane) {
        const LanePair v = LoadPair(r + lane);
        return Rules::Overflows(v) + Rules::Negligible(v);
      }))
    return false;
  if constexpr (K > 0) {
    if (!together) rule.slopes(top, r, slope, n);
    ChainLanes<K>(top, zeroed, slope, depends, n);
  }
  std::copy(r, r + n, top);
  return true;
}

// A function of the top slot. A smooth function whose every lane gives a
// value inside the range, without error and not below 1E-36, is DualChain
// lane by lane: each value from the very call ApplyFunctionDual makes (in
// the wide form the chunk's values at once, of which that call is one
// lane), its slope from the function's rule, then the chain's products. Any
// other step goes through ApplyFunctionDual lane by lane.
template <typename Rules, int K>
void FunctionLanes(int function, double* top, PartMask<K>& zeroed, PartMask<K> depends,
                   int16_t* errors, int n) {
  if constexpr (Rules::kFunctionsOverLanes) {
    if (SmoothOverLanes<Rules, K>(function, top, zeroed, depends, n)) return;
  } else {
    const FunctionDerivative& rule = Rules::Derivatives()[static_cast<size_t>(function)];
    bool plain = K > 0 && rule.shape == Shape::kSmooth;
    double r[kLanes];
    double slope[kLanes];
    for (int lane = 0; lane < n && plain; ++lane) {
      int16_t function_error = 0;
      const double t = top[lane];
      r[lane] = Rules::Functions()[static_cast<size_t>(function)](t, function_error);
      plain = StandsAsComputedOf<Rules>(r[lane], function_error);
      slope[lane] = function == kExpFunction ? r[lane] : rule.slope(t, r[lane]);
    }
    if (plain) {
      std::copy(r, r + n, top);
      ChainLanes<K>(top, zeroed, slope, depends, n);
      return;
    }
  }
  zeroed = 0;
  const SlotLanes<K> lanes{top, depends};
  for (int lane = 0; lane < n; ++lane) {
    int16_t error = 0;
    Dual<K> t = lanes.At(lane);
    ApplyFunctionDual<Rules>(function, t, error);
    ScatterLane(top, lane, t);
    KeepFirst(errors[lane], error);
  }
}

// The final check of the one value left, in the slot `result`.
template <typename Rules, int K>
void SettleLanes(double* result, PartMask<K> depends, int16_t* errors, int n) {
  const SlotLanes<K> lanes{result, depends};
  if (!SomeLane(n, [&](int lane) {
        // A sum of the two masks rather than ||, whose -1 or 0 per lane
        // costs a trip through the general registers.
        const LanePair v = lanes.ValuePair(lane);
        return Rules::Overflows(v) + Rules::Negligible(v);
      }))
    return;
  for (int lane = 0; lane < n; ++lane) {
    if (!Rules::Overflows(result[lane]) && !Rules::Negligible(result[lane])) continue;
    Dual<K> d = lanes.At(lane);
    if (!SettleResultDual<Rules>(d)) KeepFirst(errors[lane], kOverflow);
    ScatterLane(result, lane, d);
  }
}

}  // namespace korvelan::column_lanes
