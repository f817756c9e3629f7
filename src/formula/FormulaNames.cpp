/*
 * Turns a function's spelling into its code by linear search, the table position alone deciding
 * the code.
 */
#include "formula/FormulaNames.h"

namespace korvelan {

// Runs parallel to kMathFunctions, so both must be reordered together.
const std::array<std::string_view, kFunctionCount> FunctionNames = {
    "SIN",   "COS",   "TAN",   "SINH", "COSH", "TANH", "ASIN", "ACOS",  "ATAN",
    "ASINH", "ACOSH", "ATANH", "EXP",  "LN",   "LOG",  "SQRT", "COTAN", "COTANH",
    "INT",   "ABS",   "ANINT", "SIGN", "AINT", "FACT", "NEG",  "POS"};

int16_t FunctionCodeOfName(std::string_view name) {
  // Matches whole names, case-sensitively: "LN" at index 13 gives FunctionCode(14).
  for (int i = 0; i < kFunctionCount; ++i)
    if (FunctionNames[i] == name) return FunctionCode(i + 1);
  return 0;
}

}  // namespace korvelan
