// From the postfix codes to the evaluator's steps. Each code is looked up in
// the operation table, one entry per code 1..90; the k-th code 20 takes the
// k-th constant of the pool. The steps evaluate exactly as the codes would,
// error numbers included: an operator that lacks its operands becomes the
// failing step after the push of its operand (whose letter is checked
// first, error 21), in the order of the codes.

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/StepDepths.h"
#include "formula/WideFormula.h"

namespace korvelan {

namespace {

// What a code does.
enum class Operation : uint8_t {
  kNone,  // a code without operation: error 3
  kOperator,
  kConstant,
  kLetter,
  kFunction,
};

struct OperationEntry {
  Operation operation = Operation::kNone;
  uint8_t argument = 0;  // operator 0..4, letter 0..8, or function 0..25
};

using OperationTable = std::array<OperationEntry, code::kTableSize + 1>;

constexpr OperationTable MakeOperationTable() {
  OperationTable table{};
  for (int op = 0; op < 5; ++op)
    table[code::kAdd + op] = {Operation::kOperator, static_cast<uint8_t>(op)};
  table[code::kConstant] = {Operation::kConstant};
  for (int slot = 0; slot < 6; ++slot)
    table[code::kLetterA + slot] = {Operation::kLetter, static_cast<uint8_t>(slot)};
  table[code::kLetterX] = {Operation::kLetter, kStepLetterX};
  table[code::kLetterY] = {Operation::kLetter, kStepLetterY};
  table[code::kLetterZ] = {Operation::kLetter, kStepLetterZ};
  for (int c = code::kFirstFunction; c <= code::kLastFunction; ++c)
    if (FunctionIndexOfCode(c) >= 0)
      table[c] = {Operation::kFunction, static_cast<uint8_t>(FunctionIndexOfCode(c))};
  return table;
}

// Filled at compile time, long before the first evaluation.
constexpr OperationTable kOperations = MakeOperationTable();
static_assert(kOperations.size() == 91, "one entry per code 1..90, element 0 unused");
static_assert(kOperations[code::kPower].argument == 4);
static_assert(kOperations[code::kLetterF].argument == 5);
static_assert(kOperations[code::kLetterZ].argument == kStepLetterZ);
static_assert(kOperations[code::kLastFunction].argument == kFunctionCount - 1);
static_assert(kOperations[37].operation == Operation::kNone, "G has no operation");
static_assert(kOperations[90].operation == Operation::kNone);

// Codes outside 11..88 are refused before the table is read.
constexpr bool IsRefusedCode(int c) {
  return c <= 10 || c >= 89;
}

const OperationEntry& EntryOf(int c) {
  static constexpr OperationEntry kRefused{};
  return IsRefusedCode(c) ? kRefused : kOperations[c];
}

// What the preparation needs to know of each form's compiled formula: how
// a code reads (the wide form numbers its coefficients from kWideFirstName,
// X is its letter kWideLetterX, and the program's letters are no codes of
// it), where the letters end and the variables start, how many constants
// the pool holds, and its storage.
template <typename Formula>
struct FormOf;

template <>
struct FormOf<CompiledFormula> {
  static constexpr int kLetterX = kStepLetterX;
  template <typename T>
  using Buffer = std::array<T, kMaxCodes + 1>;
  template <typename T>
  static Buffer<T> MakeBuffer(int) {
    return {};
  }
  static const OperationEntry& Entry(int c) { return EntryOf(c); }
  static int Length(const CompiledFormula& f) {
    return std::clamp<int>(f.CodeLength, 0, kMaxCodes);
  }
  static int MaxConstants(const CompiledFormula&) { return kMaxConstants; }
  static void Begin(CompiledFormula&, int) {}
  static void Finish(CompiledFormula& f) { PrepareEvaluatorSteps(f); }
};

template <>
struct FormOf<WideFormula> {
  static constexpr int kLetterX = kWideLetterX;
  template <typename T>
  using Buffer = std::vector<T>;
  template <typename T>
  static Buffer<T> MakeBuffer(int length) {
    return Buffer<T>(static_cast<size_t>(length) + 1);
  }
  static const OperationEntry& Entry(int c) {
    static constexpr OperationEntry kRefused{};
    static constexpr OperationEntry kX{Operation::kLetter, kWideLetterX};
    static constexpr auto kNames = [] {
      std::array<OperationEntry, kWideMaxCoefficients> names{};
      for (size_t k = 0; k < names.size(); ++k)
        names[k] = {Operation::kLetter, static_cast<uint8_t>(k)};
      return names;
    }();
    const int name = c - kWideFirstName;
    if (name >= 0 && name < static_cast<int>(kWideMaxCoefficients))
      return kNames[static_cast<size_t>(name)];
    if (c == code::kLetterX) return kX;
    if (c >= code::kLetterA && c <= code::kLetterZ) return kRefused;
    return EntryOf(c);
  }
  static int Length(const WideFormula& f) {
    return std::clamp<int>(f.CodeLength, 0, static_cast<int>(f.Codes.size()) - 1);
  }
  static int MaxConstants(const WideFormula& f) {
    return std::min<int>(f.ConstantCount, static_cast<int>(f.Constants.size()) - 1);
  }
  static void Begin(WideFormula& f, int length) {
    f.Steps.assign(static_cast<size_t>(length) + 1, WideStep{});
  }
  static void Finish(WideFormula& f) {
    f.StackDepth = DepthsOfSteps(f.Steps.data(), f.StepCount).deepest;
  }
};

StepKind Shifted(StepKind first, int by) {
  return static_cast<StepKind>(static_cast<int>(first) + by);
}

// The step of function `function` (FunctionNames order).
StepKind FunctionStep(int function) {
  switch (function) {
    case 0:
      return StepKind::kSin;
    case 1:
      return StepKind::kCos;
    case 12:
      return StepKind::kExp;
    case 13:
      return StepKind::kLn;
    case 15:
      return StepKind::kSqrt;
    default:
      return StepKind::kFunction;
  }
}

// The push of a constant or a letter, and the first of its five fused steps.
struct OperandSteps {
  StepKind push;
  StepKind first_fused;
};

OperandSteps StepsOfOperand(Operation operation, int letter, int first_variable) {
  if (operation == Operation::kConstant) return {StepKind::kPushConstant, StepKind::kAddConstant};
  if (letter < first_variable) return {StepKind::kPushCoefficient, StepKind::kAddCoefficient};
  return {StepKind::kPushVariable, StepKind::kAddVariable};
}

// The reversed step of operator 0..4 whose left operand is a constant: + and
// * are commutative, bit for bit and guards included.
StepKind ReversedStep(int op) {
  static constexpr StepKind kReversed[] = {StepKind::kAddConstant, StepKind::kSubtractFromConstant,
                                           StepKind::kMultiplyConstant, StepKind::kDivideConstantBy,
                                           StepKind::kRaiseConstantTo};
  return kReversed[op];
}

// Which constant codes can wait for their operator: those that are its left
// operand while the right operand is no constant, where the operator runs.
template <typename Formula>
using WaitingConstants = typename FormOf<Formula>::template Buffer<bool>;

template <typename Formula>
WaitingConstants<Formula> FindWaitingConstants(const Formula& formula, int length) {
  using Form = FormOf<Formula>;
  auto waiting = Form::template MakeBuffer<bool>(length);
  struct Value {
    int position;  // the code that left it
    bool constant;
  };
  auto stack = Form::template MakeBuffer<Value>(length);
  int depth = 0;
  int constants = 0;
  const int max_constants = Form::MaxConstants(formula);
  for (int position = 1; position <= length; ++position) {
    const OperationEntry& entry = Form::Entry(formula.Codes[position]);
    switch (entry.operation) {
      case Operation::kNone:
        return waiting;
      case Operation::kOperator: {
        if (depth < 2) return waiting;
        const Value right = stack[--depth];
        Value& left = stack[depth - 1];
        if (left.constant && !right.constant) waiting[left.position] = true;
        left = {position, false};
        break;
      }
      case Operation::kFunction:
        if (depth == 0) return waiting;
        stack[depth - 1] = {position, false};
        break;
      case Operation::kConstant:
        if (constants == max_constants) return waiting;
        ++constants;
        stack[depth++] = {position, true};
        break;
      case Operation::kLetter:
        stack[depth++] = {position, false};
        break;
    }
  }
  return waiting;
}

}  // namespace

// The steps of either form from its codes.
template <typename Formula>
void PrepareSteps(Formula& formula) {
  using Form = FormOf<Formula>;
  using StepType = std::remove_cvref_t<decltype(formula.Steps[0])>;
  using Operand = decltype(StepType::argument);
  const int length = Form::Length(formula);
  const int max_constants = Form::MaxConstants(formula);
  const int first_variable = Form::kLetterX;
  Form::Begin(formula, length);
  const WaitingConstants<Formula> waiting = FindWaitingConstants(formula, length);
  int steps = 0;
  int constants = 0;
  // The values on the stack after the steps so far; a waiting constant is
  // one of them (0 for a pushed value).
  auto stack = Form::template MakeBuffer<int>(length);
  int depth = 0;
  auto add = [&](StepKind kind, int argument) {
    formula.Steps[steps++] = {kind, static_cast<Operand>(argument)};
  };
  auto finish = [&] {
    formula.StepCount = static_cast<decltype(formula.StepCount)>(steps);
    formula.Steps[steps] = {StepKind::kEnd, 0};
    Form::Finish(formula);
  };
  // A letter, an operand and an operator in a row, as one step.
  auto add_pair = [&](const OperationEntry& letter, int at) {
    if (letter.operation != Operation::kLetter || at + 2 > length) return false;
    const OperationEntry& right = Form::Entry(formula.Codes[at + 1]);
    const OperationEntry& op = Form::Entry(formula.Codes[at + 2]);
    if (op.operation != Operation::kOperator) return false;
    int second = right.argument;
    int group = letter.argument < first_variable ? 0 : 3;
    if (right.operation == Operation::kConstant && constants < max_constants) {
      second = ++constants;
    } else if (right.operation == Operation::kLetter) {
      group += right.argument < first_variable ? 1 : 2;
    } else {
      return false;
    }
    formula.Steps[steps++] = {Shifted(StepKind::kCoefficientAddConstant, group * 5 + op.argument),
                              letter.argument, static_cast<Operand>(second)};
    return true;
  };
  // The evaluation stops at a code that cannot run: the steps end there.
  auto fail = [&] {
    add(StepKind::kNoOperation, 0);
    finish();
  };
  for (int position = 1; position <= length; ++position) {
    const OperationEntry& entry = Form::Entry(formula.Codes[position]);
    switch (entry.operation) {
      case Operation::kNone:
        return fail();
      case Operation::kOperator: {
        if (depth < 2) return fail();
        --depth;
        const int waiting_constant = stack[depth - 1];
        if (waiting_constant != 0) {
          add(ReversedStep(entry.argument), waiting_constant);
        } else {
          add(Shifted(StepKind::kAdd, entry.argument), 0);
        }
        stack[depth - 1] = 0;
        continue;
      }
      case Operation::kFunction:
        // A function without an operand (a formula such as (SIN)X) would
        // leave a value that belongs to nothing.
        if (depth == 0) return fail();
        add(FunctionStep(entry.argument), entry.argument);
        continue;
      case Operation::kConstant:
      case Operation::kLetter:
        break;
    }
    int argument = entry.argument;
    if (entry.operation == Operation::kConstant) {
      // Only as many codes 20 as the pool has constants can run.
      if (constants == max_constants) return fail();
      argument = ++constants;
      if (waiting[position]) {
        stack[depth++] = argument;
        continue;
      }
    }
    const OperandSteps operand = StepsOfOperand(entry.operation, entry.argument, first_variable);
    const OperationEntry& following =
        position < length ? Form::Entry(formula.Codes[position + 1]) : OperationEntry{};
    if (following.operation == Operation::kOperator && depth >= 1 && stack[depth - 1] == 0) {
      add(Shifted(operand.first_fused, following.argument), argument);
      ++position;
    } else if (add_pair(entry, position)) {
      stack[depth++] = 0;
      position += 2;
    } else {
      // An operator without a value below the operand fails after the
      // operand has been read (and a letter checked).
      add(operand.push, argument);
      stack[depth++] = 0;
    }
  }
  finish();
}

void PrepareCompiledFormula(CompiledFormula& formula) {
  PrepareSteps(formula);
}

void PrepareWideFormula(WideFormula& formula) {
  PrepareSteps(formula);
}

}  // namespace korvelan
