#pragma once
// The record of a function file (".FON"): 156 bytes holding the formula F,
// its coefficients with their fixed/adjusted flags and the two availability
// flags of F and of its coefficients.
//
//   0   102  formula text (length byte, 101 characters)
//   102   2  coefficient count
//   104  36  coefficients 1..6 (Real6)
//   140  12  fixed flags 1..6
//   152   2  FunctionMissing
//   154   2  CoefficientsMissing
//
// Coefficients beyond the count and the unused tail of the text are written
// as zeros.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "state/AppState.h"

namespace korvelan {

inline constexpr size_t kFunctionRecordSize = 156;
using FunctionRecord = std::array<uint8_t, kFunctionRecordSize>;

// What a function file holds, arrays 1-based like AppState's.
struct FunctionContents {
  std::string FormulaText;
  int16_t CoefficientCount = 0;
  std::array<double, kMaxCoefficients + 1> Coefficients{};
  std::array<int16_t, kMaxCoefficients + 1> CoefficientFixed{};
  int16_t FunctionMissing = 1;
  int16_t CoefficientsMissing = 1;
};

// The formula is cut to 101 characters; only the first CoefficientCount
// (taken within 0..6) coefficients and flags are written.
FunctionRecord EncodeFunctionRecord(const AppState& state);

// False for a record that would not fit the working state: a coefficient
// count outside 0..6 or a text length byte above 101. Only the first
// CoefficientCount coefficients and flags are read, the others stay zero.
bool DecodeFunctionRecord(std::span<const uint8_t, kFunctionRecordSize> record,
                          FunctionContents& contents);

}  // namespace korvelan
