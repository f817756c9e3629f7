/*
 * Converts AppState to and from two byte records of fixed layout, field by field. Reading the
 * state record checks its two counts before anything is copied, because they then bound the loops
 * over the arrays. That record stays inside AppState and is refreshed in place, so bytes that
 * belong to no field survive a read and a save, while the equation record is built anew from zeros
 * each time. The arrays are used from index 1, but the records store element 1 at the start of its
 * field.
 */
#include "state/StateRecord.h"

#include <algorithm>

#include "platform/Real6.h"

namespace korvelan {

namespace {

constexpr size_t kReal6Size = 6;
constexpr size_t kFlagSize = 2;
constexpr size_t kOdeTextLength = 255;

// A lower case letter is folded, so 'b' gives 'B'; a zero byte gives 'C'.
char DriveLetterFrom(uint8_t byte) {
  if (byte >= 'a' && byte <= 'e') return static_cast<char>(byte - 'a' + 'A');
  if (byte >= 'A' && byte <= 'E') return static_cast<char>(byte);
  return 'C';
}

}  // namespace

// The length is limited twice, by the field and by the bytes left in the record. For the formula
// at offset 1266, a length byte of 200 is cut to 101, well within the 137 bytes that follow it.
std::string GetStringField(std::span<const uint8_t> record, size_t offset, size_t max_length) {
  if (offset >= record.size()) return {};
  size_t length = std::min<size_t>(record[offset], max_length);
  length = std::min(length, record.size() - offset - 1);
  const auto* first = reinterpret_cast<const char*>(record.data() + offset + 1);
  return std::string(first, length);
}

// `max_length` must not exceed 255, or the length would not fit its single byte.
void PutStringField(std::span<uint8_t> record, size_t offset, std::string_view text,
                    size_t max_length) {
  if (offset >= record.size()) return;
  size_t length = std::min({text.size(), max_length, record.size() - offset - 1});
  record[offset] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) record[offset + 1 + i] = static_cast<uint8_t>(text[i]);
}

// The counts are signed: two bytes of 0xFF read as -1, which the upper limits alone would let
// through.
bool StateRecordUsable(std::span<const uint8_t, kStateRecordSize> record) {
  const int16_t points = GetInt16(record, state_offset::kPointCount);
  const int16_t coefficients = GetInt16(record, state_offset::kCoefficientCount);
  return points >= 0 && points <= kMaxPoints && coefficients >= 0 &&
         coefficients <= kMaxCoefficients;
}

bool TakeStateRecord(std::span<const uint8_t, kStateRecordSize> record, AppState& state) {
  if (!StateRecordUsable(record)) return false;
  std::copy(record.begin(), record.end(), state.StateRecord.begin());
  state.FunctionMissing = GetInt16(record, state_offset::kFunctionMissing);
  state.CoefficientsMissing = GetInt16(record, state_offset::kCoefficientsMissing);
  state.PointsMissing = GetInt16(record, state_offset::kPointsMissing);
  state.FitState = GetInt16(record, state_offset::kFitState);
  state.ReservedFlag = 1;
  state.CoefficientCount = GetInt16(record, state_offset::kCoefficientCount);
  state.FormulaText = GetStringField(record, state_offset::kFormulaText, kStoredFormulaLength);
  state.DefaultDrive = DriveLetterFrom(record[state_offset::kDefaultDrive]);
  state.PointCount = GetInt16(record, state_offset::kPointCount);
  // Elements beyond the counts keep their earlier values in AppState; the file's bytes for them
  // live on only in the copied record.
  for (int i = 1; i <= state.PointCount; ++i) {
    state.PointX[i] = GetReal6(record, state_offset::kPointX + kReal6Size * (i - 1));
    state.PointY[i] = GetReal6(record, state_offset::kPointY + kReal6Size * (i - 1));
  }
  for (int k = 1; k <= state.CoefficientCount; ++k) {
    state.Coefficients[k] = GetReal6(record, state_offset::kCoefficients + kReal6Size * (k - 1));
    state.CoefficientFixed[k] =
        GetInt16(record, state_offset::kCoefficientFixed + kFlagSize * (k - 1));
  }
  state.FitDistance = GetReal6(record, state_offset::kFitDistance);
  return true;
}

// SaveState calls this just before it writes the file; until then the record may lag behind the
// fields.
void RefreshStateRecord(AppState& state) {
  std::span<uint8_t> record(state.StateRecord);
  record[state_offset::kDefaultDrive] = static_cast<uint8_t>(state.DefaultDrive);
  PutInt16(record, state_offset::kFunctionMissing, state.FunctionMissing);
  PutInt16(record, state_offset::kCoefficientsMissing, state.CoefficientsMissing);
  PutInt16(record, state_offset::kPointsMissing, state.PointsMissing);
  PutInt16(record, state_offset::kFitState, state.FitState);
  PutInt16(record, state_offset::kReservedFlag, state.ReservedFlag);
  PutInt16(record, state_offset::kCoefficientCount, state.CoefficientCount);
  PutStringField(record, state_offset::kFormulaText, state.FormulaText, kStoredFormulaLength);
  PutInt16(record, state_offset::kPointCount, state.PointCount);
  // The counts are kept in range by the program; the clamps only make sure a
  // stray value can never write past the record.
  const int points = std::clamp<int>(state.PointCount, 0, kMaxPoints);
  // Point 100 has its x at 18 + 6 * 99 = 612, so it ends at byte 617, just before the y values
  // start at 618.
  for (int i = 1; i <= points; ++i) {
    PutReal6(record, state_offset::kPointX + kReal6Size * (i - 1), state.PointX[i]);
    PutReal6(record, state_offset::kPointY + kReal6Size * (i - 1), state.PointY[i]);
  }
  const int coefficients = std::clamp<int>(state.CoefficientCount, 0, kMaxCoefficients);
  // Six coefficients end where the flags begin, at 1218 + 36 = 1254, and six flags end at 1266,
  // where the formula begins; a seventh element would overwrite the neighbouring field.
  for (int k = 1; k <= coefficients; ++k) {
    PutReal6(record, state_offset::kCoefficients + kReal6Size * (k - 1), state.Coefficients[k]);
    PutInt16(record, state_offset::kCoefficientFixed + kFlagSize * (k - 1),
             state.CoefficientFixed[k]);
  }
  PutReal6(record, state_offset::kFitDistance, state.FitDistance);
}

void SetEmptyStateItems(AppState& state) {
  state.FunctionMissing = 1;
  state.CoefficientsMissing = 1;
  state.PointsMissing = 1;
  MarkFitStale(state);
  state.ReservedFlag = 1;
  state.CoefficientCount = 0;
  state.PointCount = 0;
  state.FormulaText.clear();
  state.DefaultDrive = 'C';
  state.FitDistance = 0;
  state.PointX.fill(0);
  state.PointY.fill(0);
  // Every slot is set although the count is 0, so none keeps a value from an earlier state.
  for (int k = 1; k <= kMaxCoefficients; ++k) {
    state.Coefficients[k] = 1.0;
    state.CoefficientFixed[k] = 0;
  }
  // Without this, reserved bytes of an earlier record would reach the next saved file.
  state.StateRecord.fill(0);
}

std::array<uint8_t, kEquationRecordSize> MakeEquationRecord(const AppState& state) {
  std::array<uint8_t, kEquationRecordSize> record{};
  PutStringField(record, equation_offset::kOdeText1, state.OdeText1, kOdeTextLength);
  PutStringField(record, equation_offset::kOdeText2, state.OdeText2, kOdeTextLength);
  PutStringField(record, equation_offset::kOdeTextN, state.OdeTextN, kOdeTextLength);
  PutInt16(record, equation_offset::kOdeOrder, state.OdeOrder);
  return record;
}

// A length byte cannot exceed the 255 characters of its field, so no record is refused here and
// the order is taken as stored.
void TakeEquationRecord(std::span<const uint8_t, kEquationRecordSize> record, AppState& state) {
  state.OdeText1 = GetStringField(record, equation_offset::kOdeText1, kOdeTextLength);
  state.OdeText2 = GetStringField(record, equation_offset::kOdeText2, kOdeTextLength);
  state.OdeTextN = GetStringField(record, equation_offset::kOdeTextN, kOdeTextLength);
  state.OdeOrder = GetInt16(record, equation_offset::kOdeOrder);
}

}  // namespace korvelan
