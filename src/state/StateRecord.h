#pragma once
// The two records in which the working state survives between runs: the
// state file record of 1404 bytes and the equation file record of 770 bytes.
// These are pure conversions between AppState and the record bytes; opening
// and writing the files is StateFiles' business.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "state/AppState.h"

namespace korvelan {

inline constexpr size_t kStateRecordSize = 1404;
inline constexpr size_t kEquationRecordSize = 770;

// Field offsets of the state file record. The reserved ranges (14..17,
// 1369..1395, 1402..1403) and the unused tail of the formula field are never
// written by the program: they go back to the file exactly as they were read.
namespace state_offset {
inline constexpr size_t kFunctionMissing = 0;
inline constexpr size_t kCoefficientsMissing = 2;
inline constexpr size_t kPointsMissing = 4;
inline constexpr size_t kFitState = 6;
inline constexpr size_t kReservedFlag = 8;
inline constexpr size_t kCoefficientCount = 10;
inline constexpr size_t kPointCount = 12;
inline constexpr size_t kPointX = 18;
inline constexpr size_t kPointY = 618;
inline constexpr size_t kCoefficients = 1218;
inline constexpr size_t kCoefficientFixed = 1254;
inline constexpr size_t kFormulaText = 1266;
inline constexpr size_t kDefaultDrive = 1368;
inline constexpr size_t kFitDistance = 1396;
}  // namespace state_offset

// The formula field holds a length byte and at most 101 characters.
inline constexpr size_t kStoredFormulaLength = 101;

// Field offsets of the equation file record: three string fields of 255
// characters and the order.
namespace equation_offset {
inline constexpr size_t kOdeText1 = 0;
inline constexpr size_t kOdeText2 = 256;
inline constexpr size_t kOdeTextN = 512;
inline constexpr size_t kOdeOrder = 768;
}  // namespace equation_offset

// A length-prefixed string field: one length byte, then up to `max_length`
// characters. Reading clamps a length byte larger than the field; writing
// cuts the text and leaves the unused tail of the field as it was.
std::string GetStringField(std::span<const uint8_t> record, size_t offset, size_t max_length);
void PutStringField(std::span<uint8_t> record, size_t offset, std::string_view text,
                    size_t max_length);

// True when a record read from the state file can be taken: its point count
// is 0..100 and its coefficient count 0..6. Anything else would index past
// the arrays, so such a file counts as unreadable.
bool StateRecordUsable(std::span<const uint8_t, kStateRecordSize> record);

// Takes a usable record: keeps it as state.StateRecord (for its reserved
// bytes and the elements beyond the counts) and copies out the saved items.
// ReservedFlag becomes 1 whatever the record says; a drive byte that is not
// a letter A..E (in either case) gives drive C:, so no later file name is
// built on a drive that cannot exist. Returns false, leaving the state
// untouched, when the record is not usable.
bool TakeStateRecord(std::span<const uint8_t, kStateRecordSize> record, AppState& state);

// Copies the saved items into state.StateRecord: only points 1..PointCount
// and coefficients 1..CoefficientCount are refreshed, everything else keeps
// the bytes the record already held.
void RefreshStateRecord(AppState& state);

// The items of the state file when no state file can be read: nothing
// available, nothing fitted, the coefficients 1.0 and adjusted, drive C:
// (the drive that always exists), the record image all zero.
void SetEmptyStateItems(AppState& state);

std::array<uint8_t, kEquationRecordSize> MakeEquationRecord(const AppState& state);
void TakeEquationRecord(std::span<const uint8_t, kEquationRecordSize> record, AppState& state);

}  // namespace korvelan
