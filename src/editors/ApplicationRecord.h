#pragma once
// The record of an application file (".GEN"): 1371 bytes holding the whole
// work, formula, coefficients, point table and availability flags.
//
//   0      2  FunctionMissing        8     2  ReservedFlag
//   2      2  CoefficientsMissing    10    2  coefficient count
//   4      2  PointsMissing          12    2  point count
//   6      2  FitState               14  600  abscissas 1..100 (Real6)
//   614  600  ordinates 1..100       1214 36  coefficients 1..6
//   1250  12  fixed flags 1..6       1262 102 formula text (length byte, 101)
//   1364   1  DefaultDrive           1365  6  unused
//
// Points and coefficients beyond their counts, the unused tail of the text
// and the last six bytes are written as zeros.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "state/AppState.h"

namespace korvelan {

inline constexpr size_t kApplicationRecordSize = 1371;
using ApplicationRecord = std::array<uint8_t, kApplicationRecordSize>;

// What an application file holds, arrays 1-based like AppState's.
struct ApplicationContents {
  int16_t FunctionMissing = 1;
  int16_t CoefficientsMissing = 1;
  int16_t PointsMissing = 1;
  int16_t FitState = fit_state::kStale;
  int16_t ReservedFlag = 1;
  int16_t CoefficientCount = 0;
  int16_t PointCount = 0;
  std::array<double, kMaxPoints + 1> PointX{};
  std::array<double, kMaxPoints + 1> PointY{};
  std::array<double, kMaxCoefficients + 1> Coefficients{};
  std::array<int16_t, kMaxCoefficients + 1> CoefficientFixed{};
  std::string FormulaText;
  char DefaultDrive = 0;
};

// The formula is cut to 101 characters; only the first PointCount (within
// 0..100) points and CoefficientCount (within 0..6) coefficients are written.
ApplicationRecord EncodeApplicationRecord(const AppState& state);

// False for a record that would not fit the working state: a point count
// outside 0..100, a coefficient count outside 0..6 or a text length byte
// above 101. Only the elements within the counts are read.
bool DecodeApplicationRecord(std::span<const uint8_t, kApplicationRecordSize> record,
                             ApplicationContents& contents);

}  // namespace korvelan
