/*
 * Runs the code list of the formula compiled last on a small stack, in one pass, and returns
 * either its value or 0 with an error number. Letters, variables and constants push a value, an
 * operator turns the top two into one, and a function replaces the top. Constants are taken from
 * their own list in the order their codes appear. Exactly one value has to remain at the end.
 */
#pragma once
// A plain transcription of the evaluation rules, code by code over the raw
// code list, with no preparation, no fused steps and nothing remembered. The
// tests and the fuzz target hold the real evaluator to it: its speed must not
// change a single result or error number.

#include <array>
#include <cmath>
#include <cstdint>

#include "formula/CompiledFormula.h"
#include "formula/MathOperations.h"

namespace korvelan::reference {

inline double EvaluateCompiled(int16_t selector, double x, double y, double z, const double* block,
                               int16_t& error) {
  using namespace runtime_error;
  error = 0;
  if (selector != 0) {
    error = kDerivative;
    return 0;
  }
  std::array<double, 6> values{};
  if (block != nullptr)
    for (int i = 0; i < 6; ++i) values[i] = block[i];
  const CompiledFormula& f = TheCompiledFormula();
  // The clamp keeps each index inside the code array and, since a code pushes at most one value,
  // bounds the stack too.
  const int length = f.CodeLength < 0 ? 0 : f.CodeLength > kMaxCodes ? kMaxCodes : f.CodeLength;
  std::array<double, kMaxCodes + 1> stack{};  // slots 1..count
  int count = 0;
  int constant = 0;
  for (int position = 1; position <= length; ++position) {
    const int c = f.Codes[position];
    if (c <= 10 || c >= 89) return error = kNoOperation, 0;
    double pushed = 0;
    bool push = true;
    if (c == code::kConstant) {
      if (constant == kMaxConstants) return error = kNoOperation, 0;
      pushed = f.Constants[++constant];
      stack[++count] = pushed;
      continue;
    } else if (c >= code::kLetterA && c <= code::kLetterF) {
      pushed = values[c - code::kLetterA];
    } else if (c == code::kLetterX) {
      pushed = x;
    } else if (c == code::kLetterY) {
      pushed = y;
    } else if (c == code::kLetterZ) {
      pushed = z;
    } else if (c >= code::kAdd && c <= code::kPower) {
      push = false;
      if (count < 2) return error = kNoOperation, 0;
      // The right operand is on top: 6/3 pushes 6, then 3, so b is 3 and a is 6. The result then
      // overwrites a's slot.
      const double b = stack[count--];
      const double a = stack[count];
      double r = 0;
      switch (c) {
        case code::kAdd:
          r = AddValues(a, b, error);
          break;
        case code::kSubtract:
          r = SubtractValues(a, b, error);
          break;
        case code::kMultiply:
          r = MultiplyValues(a, b, error);
          break;
        case code::kDivide:
          r = DivideValues(a, b, error);
          break;
        default:
          r = PowerValues(a, b, error);
          break;
      }
      if (error != 0) return 0;
      stack[count] = r;
    } else if (FunctionIndexOfCode(c) >= 0) {
      push = false;
      if (count == 0) return error = kNoOperation, 0;
      double r = kMathFunctions[FunctionIndexOfCode(c)](stack[count], error);
      // The range is tested before the error, and a failing function returns its argument.
      // ACOS(1.5) therefore keeps its own error, while ACOS of 1e37 ends as kOverflow.
      if (std::fabs(r) < kTinyMagnitude) r = 0;
      if (!(std::fabs(r) <= kHugeMagnitude)) return error = kOverflow, 0;
      if (error != 0) return 0;
      stack[count] = r;
    } else {
      return error = kNoOperation, 0;
    }
    if (push) {
      // The negated comparison also refuses a NaN, for which every ordered comparison is false.
      if (!(std::fabs(pushed) <= kReal6Max)) return error = kOverflow, 0;
      stack[++count] = pushed;
    }
  }
  if (count != 1) return error = kStack, 0;
  const double result = stack[1];
  if (std::fabs(result) < kTinyMagnitude) return 0;
  if (!(std::fabs(result) <= kHugeMagnitude)) return error = kOverflow, 0;
  return result;
}

}  // namespace korvelan::reference
