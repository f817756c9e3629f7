/*
 * Translates between the working state and the fixed byte layout of the application file, without
 * touching any file or screen. Encoding clamps the counts before using them, and decoding refuses
 * counts outside the same limits, so a record written here passes its own checks on the way back.
 * Both directions share the offsets and the two index helpers; a change to one of these changes
 * the file format. FitState, ReservedFlag and DefaultDrive are carried as they stand, and the
 * caller decides whether to use them.
 */
#include "editors/ApplicationRecord.h"

#include <algorithm>

#include "platform/Real6.h"
#include "state/StateRecord.h"

namespace korvelan {

namespace {

namespace offset {
constexpr size_t kFunctionMissing = 0;
constexpr size_t kCoefficientsMissing = 2;
constexpr size_t kPointsMissing = 4;
constexpr size_t kFitState = 6;
constexpr size_t kReservedFlag = 8;
constexpr size_t kCoefficientCount = 10;
constexpr size_t kPointCount = 12;
constexpr size_t kPointX = 14;
// Each table starts where the previous one ends: 14 + 100 * 6 = 614, then 614 + 600 = 1214.
constexpr size_t kPointY = 614;
constexpr size_t kCoefficients = 1214;
constexpr size_t kCoefficientFixed = 1250;
constexpr size_t kFormulaText = 1262;
constexpr size_t kDefaultDrive = 1364;
}  // namespace offset

constexpr size_t kReal6Size = 6;
constexpr size_t kFlagSize = 2;

// The index is 1-based: abscissa 1 is at 14 and abscissa 100 at 14 + 6 * 99 = 608, its last byte
// just before the ordinates. Index 0 would fall 6 bytes before the table.
size_t RealAt(size_t first, int index) {
  return first + kReal6Size * (index - 1);
}
size_t FlagAt(size_t first, int index) {
  return first + kFlagSize * (index - 1);
}

}  // namespace

ApplicationRecord EncodeApplicationRecord(const AppState& state) {
  // Zero-filled at the start, which is what leaves unused elements and the tail at zero, since the
  // loops below stop at the counts.
  ApplicationRecord record{};
  record[offset::kDefaultDrive] = static_cast<uint8_t>(state.DefaultDrive);
  PutInt16(record, offset::kFunctionMissing, state.FunctionMissing);
  PutInt16(record, offset::kCoefficientsMissing, state.CoefficientsMissing);
  PutInt16(record, offset::kPointsMissing, state.PointsMissing);
  PutInt16(record, offset::kFitState, state.FitState);
  PutInt16(record, offset::kReservedFlag, state.ReservedFlag);

  // The clamped values are both stored and used as loop limits, so the record cannot announce more
  // elements than it holds.
  const int16_t coefficients = std::clamp<int16_t>(state.CoefficientCount, 0, kMaxCoefficients);
  const int16_t points = std::clamp<int16_t>(state.PointCount, 0, kMaxPoints);
  PutInt16(record, offset::kCoefficientCount, coefficients);
  PutStringField(record, offset::kFormulaText, state.FormulaText, kStoredFormulaLength);
  PutInt16(record, offset::kPointCount, points);
  for (int i = 1; i <= points; ++i) {
    PutReal6(record, RealAt(offset::kPointX, i), state.PointX[i]);
    PutReal6(record, RealAt(offset::kPointY, i), state.PointY[i]);
  }
  for (int k = 1; k <= coefficients; ++k) {
    PutReal6(record, RealAt(offset::kCoefficients, k), state.Coefficients[k]);
    PutInt16(record, FlagAt(offset::kCoefficientFixed, k), state.CoefficientFixed[k]);
  }
  return record;
}

bool DecodeApplicationRecord(std::span<const uint8_t, kApplicationRecordSize> record,
                             ApplicationContents& contents) {
  const int16_t coefficients = GetInt16(record, offset::kCoefficientCount);
  const int16_t points = GetInt16(record, offset::kPointCount);
  // Checked before any table is read. With 101 points, the last abscissa would be taken from
  // offset 614, the first ordinate, and stored past the end of PointX.
  if (coefficients < 0 || coefficients > kMaxCoefficients) return false;
  if (points < 0 || points > kMaxPoints) return false;
  // The length byte and 101 characters fill 1262 to 1363; a longer text would run into the drive
  // at 1364.
  if (record[offset::kFormulaText] > kStoredFormulaLength) return false;

  // Filled apart and moved out at the end, so contents is replaced as a whole and elements beyond
  // the counts are 0, not leftovers of the caller's.
  ApplicationContents read;
  read.FunctionMissing = GetInt16(record, offset::kFunctionMissing);
  read.CoefficientsMissing = GetInt16(record, offset::kCoefficientsMissing);
  read.PointsMissing = GetInt16(record, offset::kPointsMissing);
  read.FitState = GetInt16(record, offset::kFitState);
  read.ReservedFlag = GetInt16(record, offset::kReservedFlag);
  read.CoefficientCount = coefficients;
  read.PointCount = points;
  for (int i = 1; i <= points; ++i) {
    read.PointX[i] = GetReal6(record, RealAt(offset::kPointX, i));
    read.PointY[i] = GetReal6(record, RealAt(offset::kPointY, i));
  }
  for (int k = 1; k <= coefficients; ++k) {
    read.Coefficients[k] = GetReal6(record, RealAt(offset::kCoefficients, k));
    read.CoefficientFixed[k] = GetInt16(record, FlagAt(offset::kCoefficientFixed, k));
  }
  read.FormulaText = GetStringField(record, offset::kFormulaText, kStoredFormulaLength);
  read.DefaultDrive = static_cast<char>(record[offset::kDefaultDrive]);
  contents = std::move(read);
  return true;
}

}  // namespace korvelan
