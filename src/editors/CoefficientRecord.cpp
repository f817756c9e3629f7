/*
 * Converts the coefficients to and from the fixed byte layout of the file. Both directions use the
 * same offsets, with the 1-based index k stored at position k - 1. Encoding forces its input into
 * range, while decoding refuses what is out of range.
 */
#include "editors/CoefficientRecord.h"

#include <algorithm>

#include "platform/Real6.h"

namespace korvelan {

namespace {

constexpr size_t kCountOffset = 0;
constexpr size_t kValuesOffset = 2;
// Six values of 6 bytes follow the count: 2 + 36 = 38. Six flags of 2 bytes then end at 50.
constexpr size_t kFlagsOffset = 38;
constexpr size_t kReal6Size = 6;
constexpr size_t kInt16Size = 2;

}  // namespace

CoefficientRecord EncodeCoefficientRecord(int16_t n, const CoefficientValues& values,
                                          const CoefficientFlags& flags) {
  CoefficientRecord record{};
  n = std::clamp<int16_t>(n, 0, kMaxCoefficients);
  PutInt16(record, kCountOffset, n);
  for (int k = 1; k <= n; ++k) {
    // For k = 2 the value goes to offset 8 and its flag to offset 40.
    PutReal6(record, kValuesOffset + (k - 1) * kReal6Size, values[k]);
    PutInt16(record, kFlagsOffset + (k - 1) * kInt16Size, flags[k] != 0 ? 1 : 0);
  }
  return record;
}

bool DecodeCoefficientRecord(std::span<const uint8_t, kCoefficientRecordSize> record,
                             DecodedCoefficients& decoded) {
  DecodedCoefficients read;
  read.n = GetInt16(record, kCountOffset);
  if (read.n < 0 || read.n > kMaxCoefficients) return false;
  for (int k = 1; k <= read.n; ++k) {
    read.values[k] = GetReal6(record, kValuesOffset + (k - 1) * kReal6Size);
    read.flags[k] = GetInt16(record, kFlagsOffset + (k - 1) * kInt16Size);
    if (read.flags[k] != 0 && read.flags[k] != 1) return false;
  }
  // Assigned only after every check, so a refused record leaves decoded untouched.
  decoded = read;
  return true;
}

}  // namespace korvelan
