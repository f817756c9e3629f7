// The column evaluation: the prepared steps of the compiled formula run one
// at a time over a chunk of points (lanes), each stack slot a column of
// duals. A step is decoded once per chunk; within it every lane goes through
// the operations of DualOperations.h, the very ones of the gradient of one
// point, whose value parts are the evaluator's. A lane keeps the first error
// it meets, as the evaluation of that point stops there; its later values
// mean nothing (every operation accepts any double, so computing on them is
// safe). The depth of the stack does not depend on the values, so a step
// that lacks its operands fails every lane at once.

#include "formula/ColumnEvaluation.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/DualOperations.h"
#include "formula/MathOperations.h"
#include "platform/DebugChecks.h"
#include "platform/Real6.h"

namespace korvelan {

PartialMask PartialColumns::Wanted() const {
  unsigned wanted = 0;
  for (int p = 0; p < kDualParts; ++p)
    if (column[static_cast<size_t>(p)] != nullptr) wanted |= 1u << p;
  return static_cast<PartialMask>(wanted);
}

namespace {

using namespace runtime_error;

constexpr int kLanes = static_cast<int>(kColumnChunk);

// A lane keeps the first error it met.
KORVELAN_INLINE void KeepFirst(int16_t& kept, int16_t error) {
  kept = kept != 0 ? kept : error;
}

// A lane of a column: a dual, or for the value alone (K = 0) a plain
// double, so that the arithmetic of neighbouring lanes can go together.
template <int K>
struct LaneType {
  using type = Dual<K>;
};
template <>
struct LaneType<0> {
  using type = double;
};
template <int K>
using Lane = typename LaneType<K>::type;

template <int K>
KORVELAN_INLINE Lane<K> ConstantLane(double value) {
  if constexpr (K == 0) {
    return value;
  } else {
    return DualConstant<K>(value);
  }
}
KORVELAN_INLINE double ValueOf(double lane) {
  return lane;
}
template <int K>
KORVELAN_INLINE double ValueOf(const Dual<K>& lane) {
  return lane.value;
}
KORVELAN_INLINE void Store(double& out, double value) {
  out = value;
}

// Stores a dual field by field: a dual just computed lives in registers,
// and copying it whole would first write it to memory piece by piece, then
// read it back wider than it was written, which stalls.
template <int K>
KORVELAN_INLINE void Store(Dual<K>& out, const Dual<K>& d) {
  out.value = d.value;
  KORVELAN_EACH_PART
  for (size_t p = 0; p < static_cast<size_t>(K); ++p) out.partial[p] = d.partial[p];
  out.depends = d.depends;
}

// An operand of a step, lane by lane: a stack slot, a value that is the same
// in every lane (a constant, a coefficient, Y or Z), or X, each lane's own.
template <int K>
struct SlotLanes {
  const Lane<K>* slot;
  KORVELAN_INLINE Lane<K> operator[](int lane) const { return slot[lane]; }
};
template <int K>
struct SameLanes {
  Lane<K> d;
  KORVELAN_INLINE Lane<K> operator[](int) const { return d; }
};
template <int K>
struct XLanes {
  Lane<K> unit;  // X's partials; its value is the lane's
  const double* x;
  KORVELAN_INLINE Lane<K> operator[](int lane) const {
    if constexpr (K == 0) {
      return x[lane];
    } else {
      Dual<K> d = unit;
      d.value = x[lane];
      return d;
    }
  }
};

// --- The value alone: two lanes at a time through the plain operation,
// --- and the language's operation itself on every lane of a step where
// --- one lane needs more (a guard, an error).

using LanePair = double __attribute__((vector_size(16)));
using LanePairMask = long long __attribute__((vector_size(16)));

KORVELAN_INLINE LanePair PairOf(const SlotLanes<0>& lanes, int lane) {
  LanePair pair;
  std::memcpy(&pair, lanes.slot + lane, sizeof pair);
  return pair;
}
KORVELAN_INLINE LanePair PairOf(const XLanes<0>& lanes, int lane) {
  LanePair pair;
  std::memcpy(&pair, lanes.x + lane, sizeof pair);
  return pair;
}
KORVELAN_INLINE LanePair PairOf(const SameLanes<0>& lanes, int) {
  return LanePair{lanes.d, lanes.d};
}
KORVELAN_INLINE LanePair Magnitude(LanePair v) {
  return reinterpret_cast<LanePair>(reinterpret_cast<LanePairMask>(v) &
                                    LanePairMask{0x7FFFFFFFFFFFFFFFll, 0x7FFFFFFFFFFFFFFFll});
}

// Operator Op on two values as the evaluator computes it.
template <int Op>
KORVELAN_INLINE double OperateValues(double a, double b, int16_t& error) {
  if constexpr (Op == 0) return AddValues(a, b, error);
  if constexpr (Op == 1) return SubtractValues(a, b, error);
  if constexpr (Op == 2) return MultiplyValues(a, b, error);
  if constexpr (Op == 3) return DivideValues(a, b, error);
  double ln_a = 0;
  bool have_ln = false;
  return DirectPower{}(a, b, error, ln_a, have_ln);
}

// The plain sum, difference, product or quotient of a pair of lanes.
template <int Op>
KORVELAN_INLINE LanePair PlainPair(LanePair a, LanePair b) {
  if constexpr (Op == 0) return a + b;
  if constexpr (Op == 1) return a - b;
  if constexpr (Op == 2) return a * b;
  return a / b;
}

// + - * / on lanes 0..n-1 (n even): when no lane is one where the operation
// does more than its plain arithmetic (a result beyond the 6-byte range, the
// magnitude guard, a zero divisor), the plain result of each pair of lanes;
// otherwise the operation itself on every lane. out may be the slot of an
// operand: the first pass only looks, and each lane reads its operands
// before it writes.
template <int Op, typename Left, typename Right>
void ValueLanes(double* out, const Left& left, const Right& right, int16_t* errors, int n) {
  if constexpr (Op < 4) {
    const LanePair high = {kGuardHigh, kGuardHigh}, low = {kGuardLow, kGuardLow};
    const LanePair largest = {kReal6Max, kReal6Max}, zero = {0, 0};
    LanePairMask unusual = {0, 0};
    for (int lane = 0; lane < n; lane += 2) {
      const LanePair a = PairOf(left, lane), b = PairOf(right, lane);
      if constexpr (Op <= 1) {
        unusual |= ~(Magnitude(PlainPair<Op>(a, b)) <= largest);
      } else {
        const LanePair ma = Magnitude(a), mb = Magnitude(b);
        unusual |=
            (a != zero) & (b != zero) & ((ma > high) | (ma < low) | (mb > high) | (mb < low));
        if constexpr (Op == 3) unusual |= b == zero;
      }
    }
    if ((unusual[0] | unusual[1]) == 0) {
      for (int lane = 0; lane < n; lane += 2) {
        const LanePair r = PlainPair<Op>(PairOf(left, lane), PairOf(right, lane));
        std::memcpy(out + lane, &r, sizeof r);
      }
      return;
    }
  }
  for (int lane = 0; lane < n; ++lane) {
    int16_t error = 0;
    out[lane] = OperateValues<Op>(left[lane], right[lane], error);
    KeepFirst(errors[lane], error);
  }
}

template <int K, int Op, typename Left, typename Right>
void CombineLanes(Dual<K>* out, const Left& left, const Right& right, int16_t* errors, int n) {
  DirectPower power;
  for (int lane = 0; lane < n; ++lane) {
    int16_t error = 0;
    Store(out[lane], OperateDual(Op, left[lane], right[lane], power, error));
    KeepFirst(errors[lane], error);
  }
}

template <int K, typename Left, typename Right>
void Combine(int op, Lane<K>* out, const Left& left, const Right& right, int16_t* errors, int n) {
  if constexpr (K == 0) {
    switch (op) {
      case 0:
        return ValueLanes<0>(out, left, right, errors, n);
      case 1:
        return ValueLanes<1>(out, left, right, errors, n);
      case 2:
        return ValueLanes<2>(out, left, right, errors, n);
      case 3:
        return ValueLanes<3>(out, left, right, errors, n);
      default:
        return ValueLanes<4>(out, left, right, errors, n);
    }
  } else {
    switch (op) {
      case 0:
        return CombineLanes<K, 0>(out, left, right, errors, n);
      case 1:
        return CombineLanes<K, 1>(out, left, right, errors, n);
      case 2:
        return CombineLanes<K, 2>(out, left, right, errors, n);
      case 3:
        return CombineLanes<K, 3>(out, left, right, errors, n);
      default:
        return CombineLanes<K, 4>(out, left, right, errors, n);
    }
  }
}

template <int K>
void FunctionLanes(int function, Lane<K>* top, int16_t* errors, int n) {
  for (int lane = 0; lane < n; ++lane) {
    int16_t error = 0;
    Dual<K> t;
    if constexpr (K == 0) {
      t = DualConstant<0>(top[lane]);
    } else {
      t = top[lane];
    }
    ApplyFunctionDual(function, t, error);
    if constexpr (K == 0) {
      top[lane] = t.value;
    } else {
      Store(top[lane], t);
    }
    KeepFirst(errors[lane], error);
  }
}

// The final check of the one value left.
template <int K>
KORVELAN_INLINE bool SettleResult(Lane<K>& result) {
  if constexpr (K == 0) {
    Dual<0> d = DualConstant<0>(result);
    const bool settled = SettleResultDual(d);
    result = d.value;
    return settled;
  } else {
    return SettleResultDual(result);
  }
}

// What every chunk of one call reads: the letters A..F, X, Y, Z (as the
// steps name them) with the partials they carry, and the constants.
template <int K>
struct ColumnInputs {
  std::array<Lane<K>, 9> letters;  // X's value is each lane's own
  const double* constants;
};

// The powers of a letter and an operand ("X**2") a chunk remembers: the
// same power twice in a formula ((A+B*X+C*X**2)/(1+D*X+E*X**2)) is taken
// once, as the evaluation of one point takes it once.
constexpr int kRememberedPowers = 4;
constexpr int kPowerOperator = 4;

struct PowerKey {
  StepKind kind;
  uint8_t left;
  bool right_is_constant;
  uint64_t right;  // the constant's bits, or the letter

  bool operator==(const PowerKey&) const = default;
};

// One chunk of lanes through the steps. The stack's slot s holds lane l at
// stack[s * kLanes + l]; the remembered powers' columns follow the stack.
template <int K>
class ChunkRun {
 public:
  // `stack` has room for `slots` slots and kRememberedPowers columns.
  ChunkRun(const ColumnInputs<K>& inputs, Lane<K>* stack, int slots, const double* x, int n)
      : inputs_(inputs), stack_(stack), powers_(stack + slots * kLanes), x_(x), n_(n) {
    std::fill(errors_, errors_ + n, int16_t{0});
    for (int lane = 0; lane < n; ++lane) x_in_range_ = x_in_range_ && WithinReal6Range(x[lane]);
  }

  // Runs the steps and settles the result in slot 0; false when a step
  // stopped every lane before the end.
  bool Run(const CompiledFormula& formula);

  const int16_t* errors() const { return errors_; }
  int16_t* errors() { return errors_; }

 private:
  Lane<K>* Slot(int s) { return stack_ + s * kLanes; }
  void FailAll(int16_t error) {
    for (int lane = 0; lane < n_; ++lane) KeepFirst(errors_[lane], error);
  }

  // Calls then(lanes) with the operand `index` of kind `source` (a
  // constant, or a letter 0..8), after the letter's check (error 21 into
  // `errors` for X, into every lane for another letter); false when the
  // check or `then` stopped every lane.
  template <typename Then>
  bool WithOperand(StepOperand source, int index, int16_t* errors, Then&& then) {
    if (source == StepOperand::kConstant)
      return then(SameLanes<K>{ConstantLane<K>(inputs_.constants[index])});
    const Lane<K>& letter = inputs_.letters[static_cast<size_t>(index)];
    if (index == kStepLetterX) {
      for (int lane = 0; lane < n_ && !x_in_range_; ++lane)
        if (!WithinReal6Range(x_[lane])) KeepFirst(errors[lane], kOverflow);
      return then(XLanes<K>{letter, x_});
    }
    if (!WithinReal6Range(ValueOf(letter))) {
      FailAll(kOverflow);
      return false;
    }
    return then(SameLanes<K>{letter});
  }

  // The pair step into `slot`, through its own errors (the letter checks
  // and the power's) and the same pair's result if already taken; false
  // when it cannot be remembered (a letter beyond the 6-byte range stops
  // every lane, no room left).
  bool RememberedPower(const Step& step, StepOperand right, Lane<K>* slot) {
    const auto usable = [&](int letter) {
      return letter == kStepLetterX ||
             WithinReal6Range(ValueOf(inputs_.letters[static_cast<size_t>(letter)]));
    };
    const bool constant = right == StepOperand::kConstant;
    if (!usable(step.argument) || (!constant && !usable(step.second))) return false;
    PowerKey key{step.kind, step.argument, constant, step.second};
    if (constant) key.right = std::bit_cast<uint64_t>(inputs_.constants[step.second]);
    int j = 0;
    while (j < power_count_ && !(power_keys_[j] == key)) ++j;
    Lane<K>* const column = powers_ + j * kLanes;
    int16_t* const own = power_errors_[j];
    if (j == power_count_) {
      if (j == kRememberedPowers) return false;
      ++power_count_;
      power_keys_[j] = key;
      std::fill(own, own + n_, int16_t{0});
      WithOperand(PairLeftOperand(step.kind), step.argument, own, [&](const auto& left) {
        return WithOperand(right, step.second, own, [&](const auto& right_lanes) {
          Combine<K>(kPowerOperator, column, left, right_lanes, own, n_);
          return true;
        });
      });
    }
    for (int lane = 0; lane < n_; ++lane) {
      Store(slot[lane], column[lane]);
      KeepFirst(errors_[lane], own[lane]);
    }
    return true;
  }

  const ColumnInputs<K>& inputs_;
  Lane<K>* stack_;
  Lane<K>* powers_;
  const double* x_;
  int n_;
  int16_t errors_[kLanes];
  bool x_in_range_ = true;  // no lane's X gives error 21
  int power_count_ = 0;
  std::array<PowerKey, kRememberedPowers> power_keys_;
  int16_t power_errors_[kRememberedPowers][kLanes];
};

template <int K>
bool ChunkRun<K>::Run(const CompiledFormula& formula) {
  const int steps = std::clamp<int>(formula.StepCount, 0, kMaxCodes);
  int depth = 0;
  for (int i = 0; i < steps; ++i) {
    const Step step = formula.Steps[static_cast<size_t>(i)];
    const StepTraits traits = kStepTraits[static_cast<size_t>(step.kind)];
    const int op = traits.op;
    switch (traits.kind) {
      case StepClass::kInvalid:
        FailAll(kNoOperation);
        return false;
      case StepClass::kFunction:
        if (depth == 0) {
          FailAll(kNoOperation);
          return false;
        }
        FunctionLanes<K>(step.argument, Slot(depth - 1), errors_, n_);
        break;
      case StepClass::kPush: {
        Lane<K>* slot = Slot(depth);
        if (!WithOperand(traits.source, step.argument, errors_, [&](const auto& operand) {
              for (int lane = 0; lane < n_; ++lane) Store(slot[lane], operand[lane]);
              return true;
            }))
          return false;
        ++depth;
        break;
      }
      case StepClass::kPair: {
        // The left letter, then the right operand, combined into a new slot.
        Lane<K>* slot = Slot(depth);
        if (op == kPowerOperator && RememberedPower(step, traits.source, slot)) {
          ++depth;
          break;
        }
        if (!WithOperand(PairLeftOperand(step.kind), step.argument, errors_, [&](const auto& left) {
              return WithOperand(traits.source, step.second, errors_, [&](const auto& right) {
                Combine<K>(op, slot, left, right, errors_, n_);
                return true;
              });
            }))
          return false;
        ++depth;
        break;
      }
      case StepClass::kOperator: {
        if (traits.source == StepOperand::kNone) {
          if (depth < 2) {
            FailAll(kNoOperation);
            return false;
          }
          Lane<K>* left = Slot(depth - 2);
          Combine<K>(op, left, SlotLanes<K>{left}, SlotLanes<K>{Slot(depth - 1)}, errors_, n_);
          --depth;
          break;
        }
        if (traits.source == StepOperand::kConstant) {
          if (depth < 1) {
            FailAll(kNoOperation);
            return false;
          }
          Lane<K>* top = Slot(depth - 1);
          const SameLanes<K> constant{ConstantLane<K>(inputs_.constants[step.argument])};
          if (traits.reversed) {
            Combine<K>(op, top, constant, SlotLanes<K>{top}, errors_, n_);
          } else {
            Combine<K>(op, top, SlotLanes<K>{top}, constant, errors_, n_);
          }
          break;
        }
        // A letter is checked before the operands are.
        if (!WithOperand(traits.source, step.argument, errors_, [&](const auto& operand) {
              if (depth < 1) {
                FailAll(kNoOperation);
                return false;
              }
              Lane<K>* top = Slot(depth - 1);
              Combine<K>(op, top, SlotLanes<K>{top}, operand, errors_, n_);
              return true;
            }))
          return false;
        break;
      }
    }
  }
  // Exactly one value must remain; below 1E-36 it is 0, beyond 1E36 error 21.
  if (depth != 1) {
    FailAll(kStack);
    return false;
  }
  Lane<K>* result = Slot(0);
  for (int lane = 0; lane < n_; ++lane)
    if (!SettleResult<K>(result[lane])) KeepFirst(errors_[lane], kOverflow);
  return true;
}

// The deepest the stack goes before the steps end or stop.
int MaxStackDepth(const CompiledFormula& formula) {
  const int steps = std::clamp<int>(formula.StepCount, 0, kMaxCodes);
  int depth = 0;
  int deepest = 0;
  for (int i = 0; i < steps; ++i) {
    const StepKind kind = formula.Steps[static_cast<size_t>(i)].kind;
    const StepTraits traits = kStepTraits[static_cast<size_t>(kind)];
    const bool binary = traits.kind == StepClass::kOperator && traits.source == StepOperand::kNone;
    if (traits.kind == StepClass::kInvalid || depth < (binary ? 2 : 0)) break;
    if (traits.kind == StepClass::kPush || traits.kind == StepClass::kPair) ++depth;
    if (binary) --depth;
    deepest = std::max(deepest, depth);
  }
  return deepest;
}

// The value block of a caller that passes none.
constexpr double kNoBlock[6] = {};

// The whole column with the K parts named by part_of (columns[s] receives
// part part_of[s]).
template <int K>
void RunColumn(std::span<const double> xs, const double* block,
               const std::array<int, kDualParts>& part_of,
               const std::array<double*, kDualParts>& columns, std::span<double> values,
               size_t& first_error_index, int16_t& error) {
  const CompiledFormula& formula = TheCompiledFormula();
  const int slots = std::max(1, MaxStackDepth(formula));
  const size_t columns_needed = static_cast<size_t>(slots + kRememberedPowers) * kColumnChunk;
  thread_local std::vector<Lane<K>> stack;
  if (stack.size() < columns_needed) stack.resize(columns_needed);

  ColumnInputs<K> inputs;
  inputs.constants = formula.Constants.data();
  for (size_t k = 0; k < 6; ++k) inputs.letters[k] = ConstantLane<K>(block[k]);
  // F is evaluated with y = z = 0, which do not vary.
  for (size_t v = kStepLetterX; v <= kStepLetterZ; ++v) inputs.letters[v] = ConstantLane<K>(0);
  if constexpr (K > 0) {
    KORVELAN_EACH_PART
    for (int s = 0; s < K; ++s) {
      const int part = part_of[static_cast<size_t>(s)];
      Dual<K>& letter =
          inputs.letters[part == kXPartial ? kStepLetterX : static_cast<size_t>(part - 1)];
      letter.partial[static_cast<size_t>(s)] = 1;
      letter.depends = static_cast<uint8_t>(1u << s);
    }
  }

  error = 0;
  for (size_t start = 0; start < xs.size(); start += kColumnChunk) {
    debug_checks::CountStep();
    const size_t n = std::min(kColumnChunk, xs.size() - start);
    const int lanes = static_cast<int>(n);
    // The lanes run in pairs: an odd count gets one lane more, a copy of the
    // last point, whose outcome nobody reads.
    std::array<double, kColumnChunk> x;
    std::copy(xs.begin() + static_cast<std::ptrdiff_t>(start),
              xs.begin() + static_cast<std::ptrdiff_t>(start + n), x.begin());
    const int paired = (lanes + 1) & ~1;
    if (paired > lanes) x[n] = x[n - 1];
    ChunkRun<K> run(inputs, stack.data(), slots, x.data(), paired);
    int16_t* errors = run.errors();
    if (run.Run(formula)) {
      const Lane<K>* result = stack.data();
      for (size_t lane = 0; lane < n; ++lane) {
        const Lane<K>& r = result[lane];
        values[start + lane] = ValueOf(r);
        if constexpr (K > 0) {
          bool finite = true;
          KORVELAN_EACH_PART
          for (size_t s = 0; s < static_cast<size_t>(K); ++s) {
            finite = finite && std::isfinite(r.partial[s]);
            columns[s][start + lane] = r.partial[s];
          }
          if (!finite) KeepFirst(errors[lane], kDerivativeUndefined);
        }
      }
    }
    for (int lane = 0; lane < lanes; ++lane) {
      if (errors[lane] != 0) {
        first_error_index = start + static_cast<size_t>(lane);
        error = errors[lane];
        return;
      }
    }
  }
  first_error_index = xs.size();
}

void ColumnWithParts(std::span<const double> xs, const double* block, PartialMask wanted,
                     const PartialColumns& partials, std::span<double> values,
                     size_t& first_error_index, int16_t& error) {
  if (block == nullptr) block = kNoBlock;
  const WantedParts parts = PartsOf(wanted);
  std::array<double*, kDualParts> columns{};
  for (size_t s = 0; s < static_cast<size_t>(parts.count); ++s)
    columns[s] = partials.column[static_cast<size_t>(parts.part_of[s])];
  switch (parts.count) {
    case 0:
      return RunColumn<0>(xs, block, parts.part_of, columns, values, first_error_index, error);
    case 1:
      return RunColumn<1>(xs, block, parts.part_of, columns, values, first_error_index, error);
    case 2:
      return RunColumn<2>(xs, block, parts.part_of, columns, values, first_error_index, error);
    case 3:
      return RunColumn<3>(xs, block, parts.part_of, columns, values, first_error_index, error);
    case 4:
      return RunColumn<4>(xs, block, parts.part_of, columns, values, first_error_index, error);
    case 5:
      return RunColumn<5>(xs, block, parts.part_of, columns, values, first_error_index, error);
    case 6:
      return RunColumn<6>(xs, block, parts.part_of, columns, values, first_error_index, error);
    default:
      return RunColumn<7>(xs, block, parts.part_of, columns, values, first_error_index, error);
  }
}

}  // namespace

void EvaluateColumn(std::span<const double> xs, const double* block, std::span<double> values,
                    size_t& first_error_index, int16_t& error) {
  ColumnWithParts(xs, block, 0, PartialColumns{}, values, first_error_index, error);
}

void EvaluateGradientColumn(std::span<const double> xs, const double* block,
                            const PartialColumns& partials, std::span<double> values,
                            size_t& first_error_index, int16_t& error) {
  ColumnWithParts(xs, block, partials.Wanted(), partials, values, first_error_index, error);
}

}  // namespace korvelan
