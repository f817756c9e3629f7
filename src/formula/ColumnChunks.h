#pragma once
// The column evaluation's chunks, for either form's Rules: what every chunk
// of one call reads, the powers a chunk remembers and keeps between calls,
// the run of the steps over one chunk of lanes, and the whole column chunk
// by chunk. ColumnEvaluation.cpp runs the program's form on it,
// WideColumnEvaluation.cpp the wide form, each in its own translation unit
// (the program's code stays placed as it was). Internal to formula/.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "formula/ColumnEvaluation.h"
#include "formula/ColumnLanes.h"
#include "formula/CompiledFormula.h"
#include "formula/DualOperations.h"
#include "formula/LanePair.h"
#include "formula/MathOperations.h"
#include "formula/WideFormula.h"
#include "platform/DebugChecks.h"

namespace korvelan::column_lanes {

using runtime_error::kDerivative;
using runtime_error::kNoOperation;
using runtime_error::kStack;

// What every chunk of one call reads: the letters (the program's A..F, X,
// Y, Z; the wide form's coefficients and X, as the steps name them) with the
// partials they carry, and the constants.
template <typename Rules, int K>
struct ColumnInputs {
  // X's value is each lane's own. Only letters below `set` and X are set
  // (the wide form's 65 duals, written whole on every call, cost more than
  // a short column's steps); any other letter reads as `unset`, 0.
  std::array<Dual<K>, Rules::kLetters> letters;
  int set = Rules::kLetters;
  Dual<K> unset = DualConstant<K>(0);
  const double* constants;

  KORVELAN_INLINE const Dual<K>& Letter(int index) const {
    // The program's nine letters are always all set.
    if constexpr (std::is_same_v<Rules, ProgramRules>) return letters[static_cast<size_t>(index)];
    return index < set || index == Rules::kLetterX ? letters[static_cast<size_t>(index)] : unset;
  }
};

// The powers of a letter and an operand ("X**2") a chunk remembers: the
// same power twice in a formula ((A+B*X+C*X**2)/(1+D*X+E*X**2)) is taken
// once, as the evaluation of one point takes it once.
constexpr int kRememberedPowers = 4;
constexpr int kPowerOperator = 4;

struct PowerKey {
  StepKind kind;
  uint16_t left;
  bool right_is_constant;
  uint64_t right;  // the constant's bits, or the letter

  bool operator==(const PowerKey&) const = default;
};

// X to a constant power (X**2) does not depend on the coefficients, and a
// fit evaluates the same points block after block: a chunk's column of it
// is kept between calls, found again by the key, the parts and the points'
// very bits, so it is the column the power would give again. Each form
// keeps its own (their powers differ), columns of up to the program's seven
// parts.
constexpr int kKeptPowers = 8;

struct KeptPower {
  PowerKey key{};
  int parts = -1;  // K of the column; -1 while unused
  uint8_t x_depends = 0;
  int n = 0;
  std::array<double, kLanes> x{};
  std::array<double, (kDualParts + 1) * kLanes> column{};
  std::array<int16_t, kLanes> errors{};
  uint8_t depends = 0;
};

struct KeptPowers {
  std::array<KeptPower, kKeptPowers> entries;
  int next = 0;  // the entry the next new column replaces
};

template <typename Rules>
KeptPowers& ThreadKeptPowers() {
  thread_local KeptPowers kept;
  return kept;
}

// The steps either form's evaluations run.
inline int StepCountOf(const CompiledFormula& formula) {
  return std::clamp<int>(formula.StepCount, 0, kMaxCodes);
}
inline int StepCountOf(const WideFormula& formula) {
  return std::clamp<int>(formula.StepCount, 0, static_cast<int>(formula.Steps.size()) - 1);
}

// One chunk of lanes through the steps. The stack's slot s starts at
// stack[s * kSlotDoubles<K>]; the remembered powers' slots follow the stack.
template <typename Rules, int K>
class ChunkRun {
 public:
  // `stack` has room for `slots` slots and kRememberedPowers columns,
  // `depends` and `zeroed` for `slots` slots (the wide form's; the
  // program's are the run's own).
  ChunkRun(const ColumnInputs<Rules, K>& inputs, double* stack, PartMask<K>* depends,
           PartMask<K>* zeroed, int slots, const double* x, int n)
      : inputs_(inputs), stack_(stack), powers_(stack + slots * kSlotDoubles<K>), x_(x), n_(n) {
    if constexpr (!kOwnDepends) {
      depends_ = depends;
      zeroed_ = zeroed;
    }
    // Nothing is known of the slots' columns before the chunk's first step.
    std::fill(zeroed_ + 0, zeroed_ + slots, PartMask<K>{0});
    std::fill(errors_, errors_ + kLanes, int16_t{0});  // all: read four at a time
    x_in_range_ = !SomeLane(n, [&](int lane) { return Rules::Unusable(LoadPair(x + lane)); });
  }

  // Runs the steps and settles the result in slot 0; false when a step
  // stopped every lane before the end. Inlined into the column's loop, as
  // it was before the forms shared it (fewer instructions a point).
  template <typename Formula>
  [[gnu::always_inline]] inline bool Run(const Formula& formula);

  const int16_t* errors() const { return errors_; }
  int16_t* errors() { return errors_; }

 private:
  double* Slot(int s) { return stack_ + s * kSlotDoubles<K>; }
  SlotLanes<K> Lanes(int s) { return {Slot(s), depends_[s]}; }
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
      return then(SameLanes<K>{DualConstant<K>(inputs_.constants[index])});
    const Dual<K>& letter = inputs_.Letter(index);
    if (index == Rules::kLetterX) {
      for (int lane = 0; lane < n_ && !x_in_range_; ++lane)
        if (!Rules::Usable(x_[lane])) KeepFirst(errors[lane], kOverflow);
      return then(XLanes<K>{letter, x_});
    }
    if (!Rules::Usable(letter.value)) {
      FailAll(kOverflow);
      return false;
    }
    return then(SameLanes<K>{letter});
  }

  // The pair step into `slot`, through its own errors (the letter checks
  // and the power's) and the same pair's result if already taken; false
  // when it cannot be remembered (a letter beyond the 6-byte range stops
  // every lane, no room left).
  template <typename StepType>
  bool RememberedPower(const StepType& step, StepOperand right, int s) {
    const auto usable = [&](int letter) {
      return letter == Rules::kLetterX || Rules::Usable(inputs_.Letter(letter).value);
    };
    const bool constant = right == StepOperand::kConstant;
    if (!usable(step.argument) || (!constant && !usable(step.second))) return false;
    PowerKey key{step.kind, step.argument, constant, step.second};
    if (constant) key.right = std::bit_cast<uint64_t>(inputs_.constants[step.second]);
    int j = 0;
    while (j < power_count_ && !(power_keys_[j] == key)) ++j;
    double* const column = powers_ + j * kSlotDoubles<K>;
    int16_t* const own = power_errors_[j];
    if (j == power_count_) {
      if (j == kRememberedPowers) return false;
      ++power_count_;
      power_keys_[j] = key;
      KeptPower* kept = nullptr;
      const bool invariant = K <= kDualParts && constant &&
                             PairLeftOperand(step.kind) == StepOperand::kVariable &&
                             step.argument == Rules::kLetterX;
      if (invariant) kept = FindKept(key);
      if (kept != nullptr) {
        CopyLanes(kept->column.data(), column);
        std::copy_n(kept->errors.data(), n_, own);
        power_depends_[j] = kept->depends;
      } else {
        std::fill(own, own + n_, int16_t{0});
        WithOperand(PairLeftOperand(step.kind), step.argument, own, [&](const auto& left) {
          return WithOperand(right, step.second, own, [&](const auto& right_lanes) {
            PartMask<K> unknown = 0;  // the column is copied whole below
            Combine<Rules, K>(kPowerOperator, column, power_depends_[j], unknown, left, right_lanes,
                              own, n_);
            return true;
          });
        });
        if (invariant) Keep(key, column, own, power_depends_[j]);
      }
    }
    CopyLanes(column, Slot(s));
    depends_[s] = power_depends_[j];
    zeroed_[s] = 0;
    for (int lane = 0; lane < n_; ++lane) KeepFirst(errors_[lane], own[lane]);
    return true;
  }

  // The chunk's lanes of a column (value and K parts) into another.
  void CopyLanes(const double* from, double* to) const {
    for (int c = 0; c <= K; ++c) std::copy_n(from + c * kLanes, n_, to + c * kLanes);
  }

  // The kept column of X's power `key` over this chunk's points, or null.
  KeptPower* FindKept(const PowerKey& key) {
    if constexpr (K <= kDualParts) {
      const auto x_depends = static_cast<uint8_t>(inputs_.letters[Rules::kLetterX].depends);
      for (KeptPower& kept : ThreadKeptPowers<Rules>().entries)
        if (kept.parts == K && kept.n == n_ && kept.x_depends == x_depends && kept.key == key &&
            std::memcmp(kept.x.data(), x_, static_cast<size_t>(n_) * sizeof(double)) == 0)
          return &kept;
    }
    return nullptr;
  }
  void Keep(const PowerKey& key, const double* column, const int16_t* errors, PartMask<K> depends) {
    if constexpr (K <= kDualParts) {
      KeptPowers& all = ThreadKeptPowers<Rules>();
      KeptPower& kept = all.entries[static_cast<size_t>(all.next)];
      all.next = (all.next + 1) % kKeptPowers;
      kept.key = key;
      kept.parts = K;
      kept.x_depends = static_cast<uint8_t>(inputs_.letters[Rules::kLetterX].depends);
      kept.n = n_;
      std::copy_n(x_, n_, kept.x.data());
      CopyLanes(column, kept.column.data());
      std::copy_n(errors, n_, kept.errors.data());
      kept.depends = static_cast<uint8_t>(depends);
    }
  }

  const ColumnInputs<Rules, K>& inputs_;
  double* stack_;
  double* powers_;
  // The program's stack is at most kMaxCodes deep: its dependences live in
  // the run itself, where the compiler sees that nothing else writes them
  // (through a pointer to bytes, every store would be one that may).
  static constexpr bool kOwnDepends = std::is_same_v<Rules, ProgramRules>;
  std::conditional_t<kOwnDepends, PartMask<K>[kMaxCodes + 1], PartMask<K>*> depends_;
  std::conditional_t<kOwnDepends, PartMask<K>[kMaxCodes + 1], PartMask<K>*> zeroed_;
  const double* x_;
  int n_;
  int16_t errors_[kLanes];
  bool x_in_range_ = true;  // no lane's X gives error 21
  int power_count_ = 0;
  std::array<PowerKey, kRememberedPowers> power_keys_;
  int16_t power_errors_[kRememberedPowers][kLanes];
  PartMask<K> power_depends_[kRememberedPowers];
};

template <typename Rules, int K>
template <typename Formula>
bool ChunkRun<Rules, K>::Run(const Formula& formula) {
  const int steps = StepCountOf(formula);
  int depth = 0;
  for (int i = 0; i < steps; ++i) {
    const auto step = formula.Steps[static_cast<size_t>(i)];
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
        FunctionLanes<Rules, K>(step.argument, Slot(depth - 1), zeroed_[depth - 1],
                                depends_[depth - 1], errors_, n_);
        break;
      case StepClass::kPush: {
        double* slot = Slot(depth);
        if (!WithOperand(traits.source, step.argument, errors_, [&](const auto& operand) {
              FillSlot<K>(slot, zeroed_[depth], operand, n_);
              depends_[depth] = operand.Depends();
              return true;
            }))
          return false;
        ++depth;
        break;
      }
      case StepClass::kPair: {
        // The left letter, then the right operand, combined into a new slot.
        if (op == kPowerOperator && RememberedPower(step, traits.source, depth)) {
          ++depth;
          break;
        }
        if (!WithOperand(PairLeftOperand(step.kind), step.argument, errors_, [&](const auto& left) {
              return WithOperand(traits.source, step.second, errors_, [&](const auto& right) {
                Combine<Rules, K>(op, Slot(depth), depends_[depth], zeroed_[depth], left, right,
                                  errors_, n_);
                return true;
              });
            }))
          return false;
        ++depth;
        break;
      }
      case StepClass::kOperator:
      case StepClass::kReversed: {
        if (traits.source == StepOperand::kNone) {
          if (depth < 2) {
            FailAll(kNoOperation);
            return false;
          }
          Combine<Rules, K>(op, Slot(depth - 2), depends_[depth - 2], zeroed_[depth - 2],
                            Lanes(depth - 2), Lanes(depth - 1), errors_, n_);
          --depth;
          break;
        }
        if (traits.source == StepOperand::kConstant) {
          if (depth < 1) {
            FailAll(kNoOperation);
            return false;
          }
          const int top = depth - 1;
          const SameLanes<K> constant{DualConstant<K>(inputs_.constants[step.argument])};
          if (traits.kind == StepClass::kReversed) {
            Combine<Rules, K>(op, Slot(top), depends_[top], zeroed_[top], constant, Lanes(top),
                              errors_, n_);
          } else {
            Combine<Rules, K>(op, Slot(top), depends_[top], zeroed_[top], Lanes(top), constant,
                              errors_, n_);
          }
          break;
        }
        // A letter is checked before the operands are.
        if (!WithOperand(traits.source, step.argument, errors_, [&](const auto& operand) {
              if (depth < 1) {
                FailAll(kNoOperation);
                return false;
              }
              const int top = depth - 1;
              Combine<Rules, K>(op, Slot(top), depends_[top], zeroed_[top], Lanes(top), operand,
                                errors_, n_);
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
  SettleLanes<Rules, K>(Slot(0), depends_[0], errors_, n_);
  return true;
}

// Where a part of the result goes: `column` receives part `part` of every
// point, or zeros for -1 (a partial no letter carries).
struct PartOutput {
  double* column;
  int part;
};

// The whole column through the chunks, either form: values, then each
// output's part; the first error stops it.
template <typename Rules, int K, typename Formula>
void RunChunks(const Formula& formula, std::span<const double> xs,
               const ColumnInputs<Rules, K>& inputs, std::span<const PartOutput> outputs,
               std::span<double> values, size_t& first_error_index, int16_t& error) {
  const int slots = std::max(1, static_cast<int>(formula.StackDepth));
  const size_t columns_needed = static_cast<size_t>((slots + kRememberedPowers) * kSlotDoubles<K>);
  thread_local std::vector<double> stack;
  if (stack.size() < columns_needed) stack.resize(columns_needed);
  thread_local std::vector<PartMask<K>> depends;
  thread_local std::vector<PartMask<K>> zeroed;
  if (depends.size() < static_cast<size_t>(slots)) {
    depends.resize(static_cast<size_t>(slots));
    zeroed.resize(static_cast<size_t>(slots));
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
    // (From xs: reading back the copy just written stalls.)
    if (paired > lanes) x[n] = xs[start + n - 1];
    ChunkRun<Rules, K> run(inputs, stack.data(), depends.data(), zeroed.data(), slots, x.data(),
                           paired);
    int16_t* errors = run.errors();
    if (run.Run(formula)) {
      const double* result = stack.data();
      std::copy_n(result, n, values.begin() + static_cast<std::ptrdiff_t>(start));
      for (const PartOutput& output : outputs) {
        if (output.part < 0) {
          std::fill_n(output.column + start, n, 0.0);
          continue;
        }
        const double* part = result + static_cast<size_t>(output.part + 1) * kColumnChunk;
        // Copied and checked in one pass, a pair at a time. (The lanes one
        // by one decide: the copy of an odd count's last point may only send
        // the check there.)
        double* const column = output.column + start;
        LanePairMask unfinished = {0, 0};
        int lane = 0;
        for (; lane + 2 <= lanes; lane += 2) {
          const LanePair pair = LoadPair(part + lane);
          StorePair(column + lane, pair);
          unfinished += Not(Finite(pair));
        }
        if (lane < lanes) {
          column[lane] = part[lane];
          unfinished[0] |= std::isfinite(part[lane]) ? 0 : -1;
        }
        if ((unfinished[0] | unfinished[1]) == 0) continue;
        for (size_t l = 0; l < n; ++l)
          if (!std::isfinite(part[l])) KeepFirst(errors[l], kDerivativeUndefined);
      }
    }
    // Four lanes' errors at a time first: most chunks have none.
    uint64_t any_error = 0;
    for (int lane = 0; lane < lanes; lane += 4) {
      uint64_t four;
      std::memcpy(&four, errors + lane, sizeof four);
      any_error |= four;
    }
    if (any_error == 0) continue;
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

}  // namespace korvelan::column_lanes
