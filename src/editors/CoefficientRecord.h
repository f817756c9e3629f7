#pragma once
// The record of a coefficient file (".COE"): 50 bytes, the number of
// coefficients n (16-bit), the six values (Real6) and the six flags (16-bit);
// only the first n of each mean something, the others are written as zeros.

#include <array>
#include <cstdint>
#include <span>

#include "state/AppState.h"

namespace korvelan {

inline constexpr size_t kCoefficientRecordSize = 50;
using CoefficientRecord = std::array<uint8_t, kCoefficientRecordSize>;
using CoefficientValues = std::array<double, kMaxCoefficients + 1>;  // 1-based
using CoefficientFlags = std::array<int16_t, kMaxCoefficients + 1>;  // 1-based

// n is taken as 0..6; a flag is written 1 when it is not 0.
CoefficientRecord EncodeCoefficientRecord(int16_t n, const CoefficientValues& values,
                                          const CoefficientFlags& flags);

struct DecodedCoefficients {
  int16_t n = 0;
  CoefficientValues values{};
  CoefficientFlags flags{};
};
// False for a record this program cannot have written: n outside 0..6 or
// one of the first n flags neither 0 nor 1.
bool DecodeCoefficientRecord(std::span<const uint8_t, kCoefficientRecordSize> record,
                             DecodedCoefficients& decoded);

}  // namespace korvelan
