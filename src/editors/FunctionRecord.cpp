/*
 * Converts the formula part of AppState to and from a fixed block of bytes, field by field at
 * constant offsets. Both directions share these offsets and the same 1-based loop, so a change to
 * one must be made in the other or files no longer read back.
 */
#include "editors/FunctionRecord.h"

#include <algorithm>

#include "platform/Real6.h"
#include "state/StateRecord.h"

namespace korvelan {

namespace {

constexpr size_t kFormulaOffset = 0;
constexpr size_t kCountOffset = 102;
constexpr size_t kValuesOffset = 104;
constexpr size_t kFlagsOffset = 140;
constexpr size_t kFunctionMissingOffset = 152;
constexpr size_t kCoefficientsMissingOffset = 154;
constexpr size_t kReal6Size = 6;
constexpr size_t kFlagSize = 2;

}  // namespace

FunctionRecord EncodeFunctionRecord(const AppState& state) {
  FunctionRecord record{};
  PutStringField(record, kFormulaOffset, state.FormulaText, kStoredFormulaLength);
  // Bounds the loop as well as the stored number: a count of 8 is written as 6, and no value runs
  // into the flags behind it.
  const int16_t count = std::clamp<int16_t>(state.CoefficientCount, 0, kMaxCoefficients);
  PutInt16(record, kCountOffset, count);
  for (int k = 1; k <= count; ++k) {
    // Array index 1 goes to slot 0: coefficient 3 lands at 104 + 6 * 2 = 116 and its flag at 140 +
    // 2 * 2 = 144.
    PutReal6(record, kValuesOffset + kReal6Size * (k - 1), state.Coefficients[k]);
    PutInt16(record, kFlagsOffset + kFlagSize * (k - 1), state.CoefficientFixed[k]);
  }
  PutInt16(record, kFunctionMissingOffset, state.FunctionMissing);
  PutInt16(record, kCoefficientsMissingOffset, state.CoefficientsMissing);
  return record;
}

bool DecodeFunctionRecord(std::span<const uint8_t, kFunctionRecordSize> record,
                          FunctionContents& contents) {
  const int16_t count = GetInt16(record, kCountOffset);
  if (count < 0 || count > kMaxCoefficients) return false;
  if (record[kFormulaOffset] > kStoredFormulaLength) return false;

  // A fresh object, so entries above the count are zero even if the caller's contents were filled
  // before.
  FunctionContents read;
  read.FormulaText = GetStringField(record, kFormulaOffset, kStoredFormulaLength);
  read.CoefficientCount = count;
  for (int k = 1; k <= count; ++k) {
    read.Coefficients[k] = GetReal6(record, kValuesOffset + kReal6Size * (k - 1));
    read.CoefficientFixed[k] = GetInt16(record, kFlagsOffset + kFlagSize * (k - 1));
  }
  read.FunctionMissing = GetInt16(record, kFunctionMissingOffset);
  read.CoefficientsMissing = GetInt16(record, kCoefficientsMissingOffset);
  contents = std::move(read);
  return true;
}

}  // namespace korvelan
