#include "formula/Evaluator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "formula/CompiledFormula.h"
#include "formula/MathOperations.h"

namespace korvelan {

namespace {

using namespace runtime_error;

// What a code does; the operation table below maps every code 1..90 to one.
enum class Operation : uint8_t {
  kNone,  // a code without operation: error 3
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kPower,
  kConstant,
  kSlot,  // A..F: one of the six values of the block
  kX,
  kY,
  kZ,
  kFunction,
};

struct OperationEntry {
  Operation operation = Operation::kNone;
  uint8_t argument = 0;  // slot 0..5, or function 0..25 in FunctionNames order
};

using OperationTable = std::array<OperationEntry, code::kTableSize + 1>;

constexpr OperationTable MakeOperationTable() {
  OperationTable table{};
  table[code::kAdd] = {Operation::kAdd};
  table[code::kSubtract] = {Operation::kSubtract};
  table[code::kMultiply] = {Operation::kMultiply};
  table[code::kDivide] = {Operation::kDivide};
  table[code::kPower] = {Operation::kPower};
  table[code::kConstant] = {Operation::kConstant};
  for (int slot = 0; slot < 6; ++slot)
    table[code::kLetterA + slot] = {Operation::kSlot, static_cast<uint8_t>(slot)};
  table[code::kLetterX] = {Operation::kX};
  table[code::kLetterY] = {Operation::kY};
  table[code::kLetterZ] = {Operation::kZ};
  for (int c = code::kFirstFunction; c <= code::kLastFunction; ++c)
    if (FunctionIndexOfCode(c) >= 0)
      table[c] = {Operation::kFunction, static_cast<uint8_t>(FunctionIndexOfCode(c))};
  return table;
}

// Filled at compile time, long before the first evaluation.
constexpr OperationTable kOperations = MakeOperationTable();
static_assert(kOperations.size() == 91, "one entry per code 1..90, element 0 unused");
static_assert(kOperations[code::kLetterF].argument == 5);
static_assert(kOperations[code::kLastFunction].argument == kFunctionCount - 1);
static_assert(kOperations[37].operation == Operation::kNone, "G has no operation");

// Refuses the values that a 6-byte real cannot hold: infinities, not-a-number
// and magnitudes beyond about 1.7E38.
inline bool IsStorable(double v) {
  return std::fabs(v) <= kLargestReal6;
}

inline double Fail(int16_t& error, int16_t number) {
  error = number;
  return 0;
}

}  // namespace

double EvaluateCompiled(int16_t selector, double x, double y, double z, const double* block,
                        int16_t& error) {
  error = 0;
  if (selector != 0) return Fail(error, kDerivative);
  std::array<double, 6> values{};
  if (block != nullptr) std::copy(block, block + 6, values.begin());

  const CompiledFormula& formula = TheCompiledFormula();
  const int length = std::clamp<int>(formula.CodeLength, 0, kMaxCodes);
  // Every code pushes at most one value, so the stack cannot overflow.
  std::array<double, kMaxCodes + 1> stack;
  int top = 0;
  int constant = 0;

  for (int position = 1; position <= length; ++position) {
    const int c = formula.Codes[position];
    if (c <= 10 || c >= 89) return Fail(error, kNoOperation);
    const OperationEntry entry = kOperations[c];
    double pushed = 0;
    switch (entry.operation) {
      case Operation::kConstant:
        if (constant == kMaxConstants) return Fail(error, kNoOperation);
        stack[++top] = formula.Constants[++constant];
        continue;
      case Operation::kSlot:
        pushed = values[entry.argument];
        break;
      case Operation::kX:
        pushed = x;
        break;
      case Operation::kY:
        pushed = y;
        break;
      case Operation::kZ:
        pushed = z;
        break;

      case Operation::kAdd:
      case Operation::kSubtract:
      case Operation::kMultiply:
      case Operation::kDivide:
      case Operation::kPower: {
        if (top < 2) return Fail(error, kNoOperation);
        const double b = stack[top--];
        const double a = stack[top];
        double r;
        switch (entry.operation) {
          case Operation::kAdd:
            r = AddValues(a, b, error);
            break;
          case Operation::kSubtract:
            r = SubtractValues(a, b, error);
            break;
          case Operation::kMultiply:
            r = MultiplyValues(a, b, error);
            break;
          case Operation::kDivide:
            r = DivideValues(a, b, error);
            break;
          default:
            r = PowerValues(a, b, error);
            break;
        }
        if (error != 0) return 0;
        stack[top] = r;
        continue;
      }

      case Operation::kFunction: {
        // A function without an operand (a formula such as (SIN)X) would
        // leave a value that belongs to nothing.
        if (top == 0) return Fail(error, kNoOperation);
        double r = kMathFunctions[entry.argument](stack[top], error);
        // A failing function keeps its argument, so an argument beyond 1E36
        // ends in error 21 rather than the function's own number.
        const double magnitude = std::fabs(r);
        if (magnitude < kTinyMagnitude) {
          r = 0;
        } else if (!(magnitude <= kHugeMagnitude)) {
          return Fail(error, kOverflow);
        }
        if (error != 0) return 0;
        stack[top] = r;
        continue;
      }

      case Operation::kNone:
        return Fail(error, kNoOperation);
    }
    if (!IsStorable(pushed)) return Fail(error, kOverflow);
    stack[++top] = pushed;
  }

  if (top != 1) return Fail(error, kStack);
  const double result = stack[1];
  const double magnitude = std::fabs(result);
  if (magnitude < kTinyMagnitude) return 0;
  if (!(magnitude <= kHugeMagnitude)) return Fail(error, kOverflow);
  return result;
}

double EvaluateFormula(int16_t selector, double x, const double* block, int16_t& error) {
  return EvaluateCompiled(selector, x, 0, 0, block, error);
}

}  // namespace korvelan
