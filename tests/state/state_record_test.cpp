// The state file record and the equation file record, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/Real6.h"
#include "state/AppState.h"
#include "state/StateRecord.h"

namespace korvelan {
namespace {

using Record = std::array<uint8_t, kStateRecordSize>;

// A record as an earlier run left it: three points, two coefficients, the
// drive B:, ReservedFlag 0, and every reserved byte holding something.
Record SampleRecord() {
  Record r{};
  // The filler runs from 0xA0 (160) to 0xC4 (196) and repeats every 37 bytes. It is never zero and
  // neighbouring bytes nearly always differ, so a save that cleared or shifted a reserved byte
  // would show up in the comparisons.
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(0xA0 + i % 37);
  PutInt16(r, state_offset::kFunctionMissing, 0);
  PutInt16(r, state_offset::kCoefficientsMissing, 0);
  PutInt16(r, state_offset::kPointsMissing, 0);
  PutInt16(r, state_offset::kFitState, 2);
  PutInt16(r, state_offset::kReservedFlag, 0);
  PutInt16(r, state_offset::kCoefficientCount, 2);
  PutInt16(r, state_offset::kPointCount, 3);
  // All 100 points are written although the count says 3. A reader that ignored the count would
  // put 4 into PointX[4], which the first test expects to stay 0.
  for (int i = 1; i <= 100; ++i) {
    PutReal6(r, state_offset::kPointX + 6 * (i - 1), i);
    // Halves are exact in binary, as is the 0.25 of the distance, so the tests can compare with
    // EXPECT_EQ and need no tolerance.
    PutReal6(r, state_offset::kPointY + 6 * (i - 1), -0.5 * i);
  }
  for (int k = 1; k <= 6; ++k) {
    PutReal6(r, state_offset::kCoefficients + 6 * (k - 1), 10.0 * k);
    // The fixed marks alternate 1, 0, 1, 0, 1, 0, so reading the neighbouring element gives a
    // wrong value.
    PutInt16(r, state_offset::kCoefficientFixed + 2 * (k - 1), static_cast<int16_t>(k % 2));
  }
  const std::string formula = "A*X+B";
  // The text is stored as a length byte followed by its characters. Here that is 5 and then
  // "A*X+B"; the rest of the field keeps the filler.
  r[state_offset::kFormulaText] = static_cast<uint8_t>(formula.size());
  std::copy(formula.begin(), formula.end(), r.begin() + state_offset::kFormulaText + 1);
  r[state_offset::kDefaultDrive] = 'B';
  PutReal6(r, state_offset::kFitDistance, 0.25);
  return r;
}

// Both ends are inclusive, hence the + 1: 14 to 17 compares four bytes.
bool SameRange(const Record& a, const Record& b, size_t first, size_t last) {
  return std::equal(a.begin() + first, a.begin() + last + 1, b.begin() + first);
}

TEST(StateRecordTest, TakesTheSavedItemsAndOnlyTheCountedElements) {
  AppState state;
  const Record r = SampleRecord();
  ASSERT_TRUE(TakeStateRecord(r, state));
  EXPECT_EQ(state.FunctionMissing, 0);
  EXPECT_EQ(state.CoefficientsMissing, 0);
  EXPECT_EQ(state.PointsMissing, 0);
  EXPECT_EQ(state.FitState, 2);
  EXPECT_EQ(state.ReservedFlag, 1);  // whatever offset 8 says
  EXPECT_EQ(state.CoefficientCount, 2);
  EXPECT_EQ(state.PointCount, 3);
  EXPECT_EQ(state.FormulaText, "A*X+B");
  EXPECT_EQ(state.DefaultDrive, 'B');
  EXPECT_EQ(state.FitDistance, 0.25);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(state.PointX[i], i);
    EXPECT_EQ(state.PointY[i], -0.5 * i);
  }
  EXPECT_EQ(state.PointX[4], 0);  // beyond PointCount: not read
  EXPECT_EQ(state.Coefficients[1], 10);
  EXPECT_EQ(state.Coefficients[2], 20);
  EXPECT_EQ(state.CoefficientFixed[1], 1);
  EXPECT_EQ(state.CoefficientFixed[2], 0);
  EXPECT_EQ(state.Coefficients[3], 1.0);  // beyond CoefficientCount: start value
  // The bytes are kept exactly as read, with the flag still 0 in them although state.ReservedFlag
  // is 1. A later save starts from this copy, which is how reserved bytes survive.
  EXPECT_EQ(state.StateRecord, r);
}

TEST(StateRecordTest, ASaveRefreshesOnlyWhatTheCountsCoverAndKeepsReservedBytes) {
  AppState state;
  const Record read = SampleRecord();
  ASSERT_TRUE(TakeStateRecord(read, state));
  state.PointCount = 2;
  state.PointX[1] = 7;
  state.PointX[3] = 99;  // stale, beyond the count
  state.CoefficientCount = 1;
  state.Coefficients[1] = 3;
  state.Coefficients[2] = 4;  // beyond the count
  state.FormulaText = "X";
  RefreshStateRecord(state);
  // This is a reference to the refreshed record, while `read` remains the separate copy from
  // before the save.
  const Record& saved = state.StateRecord;

  EXPECT_EQ(GetInt16(saved, state_offset::kReservedFlag), 1);
  EXPECT_EQ(GetInt16(saved, state_offset::kPointCount), 2);
  EXPECT_EQ(GetReal6(saved, state_offset::kPointX), 7);
  // The third point and the second coefficient keep the bytes read.
  EXPECT_TRUE(SameRange(saved, read, state_offset::kPointX + 12, state_offset::kPointX + 17));
  // Elements are six bytes each and counted from 1, so the third starts at 6 * (3 - 1) = 12 and
  // ends at 17.
  EXPECT_TRUE(SameRange(saved, read, state_offset::kPointY + 12, state_offset::kPointY + 17));
  EXPECT_EQ(GetReal6(saved, state_offset::kCoefficients), 3);
  EXPECT_TRUE(
      SameRange(saved, read, state_offset::kCoefficients + 6, state_offset::kCoefficients + 11));
  // Reserved ranges and the unused tail of the formula field.
  EXPECT_TRUE(SameRange(saved, read, 14, 17));
  EXPECT_TRUE(SameRange(saved, read, 1369, 1395));
  EXPECT_TRUE(SameRange(saved, read, 1402, 1403));
  EXPECT_EQ(saved[state_offset::kFormulaText], 1);
  EXPECT_EQ(saved[state_offset::kFormulaText + 1], 'X');
  // The new text "X" uses only the length byte and one character, so the old "*X+B" must still
  // follow it, and then the filler.
  EXPECT_TRUE(SameRange(saved, read, state_offset::kFormulaText + 2, 1367));
}

TEST(StateRecordTest, AFormulaLongerThanTheFieldIsCutTo101Characters) {
  AppState state;
  state.FormulaText = std::string(150, 'X');
  RefreshStateRecord(state);
  EXPECT_EQ(state.StateRecord[state_offset::kFormulaText], 101);
  EXPECT_EQ(state.StateRecord[state_offset::kDefaultDrive], 'C');  // not overwritten
  EXPECT_EQ(GetStringField(state.StateRecord, state_offset::kFormulaText, 101),
            std::string(101, 'X'));
}

TEST(StateRecordTest, RecordsWithCountsBeyondTheArraysAreRefused) {
  struct Case {
    int16_t points, coefficients;
    bool usable;
  };
  // The limits are 0 to 100 points and 0 to 6 coefficients, both ends included. Each refused case
  // breaks just one of them, so neither check can hide behind the other.
  const Case cases[] = {{0, 0, true},   {100, 6, true}, {101, 0, false},  {0, 7, false},
                        {-1, 0, false}, {0, -1, false}, {32767, 3, false}};
  for (const Case& c : cases) {
    Record r = SampleRecord();
    PutInt16(r, state_offset::kPointCount, c.points);
    PutInt16(r, state_offset::kCoefficientCount, c.coefficients);
    AppState state;
    state.FormulaText = "untouched";
    EXPECT_EQ(TakeStateRecord(r, state), c.usable) << c.points << " " << c.coefficients;
    if (!c.usable) {
      // A refusal must come before anything is stored: neither the items nor the kept record may
      // change, and the record of a new state is all zeros.
      EXPECT_EQ(state.FormulaText, "untouched");
      EXPECT_EQ(state.StateRecord, Record{});
    }
  }
}

TEST(StateRecordTest, AFormulaLengthByteBeyondTheFieldIsClamped) {
  Record r = SampleRecord();
  r[state_offset::kFormulaText] = 255;  // would reach past the record
  AppState state;
  ASSERT_TRUE(TakeStateRecord(r, state));
  // Unlike a bad count, a bad length does not refuse the record; the text is cut to the 101
  // characters the field holds.
  EXPECT_EQ(state.FormulaText.size(), 101u);
}

TEST(StateRecordTest, TheDriveByteBecomesALetterAToE) {
  struct Case {
    uint8_t byte;
    char drive;
  };
  // A lower-case letter is raised, and whatever lies outside A to E falls back to C.
  const Case cases[] = {{'A', 'A'}, {'E', 'E'}, {'d', 'D'}, {'F', 'C'}, {0, 'C'}, {'1', 'C'}};
  for (const Case& c : cases) {
    Record r = SampleRecord();
    r[state_offset::kDefaultDrive] = c.byte;
    AppState state;
    ASSERT_TRUE(TakeStateRecord(r, state));
    // The cast prints the byte as a number; a uint8_t would be streamed as a character, unreadable
    // for 0.
    EXPECT_EQ(state.DefaultDrive, c.drive) << int(c.byte);
  }
}

TEST(StateRecordTest, TheEmptyStateHasNothingAvailable) {
  AppState state;
  // Every item checked below is first moved off its empty value, so the test cannot pass merely
  // because the state is new.
  state.FunctionMissing = state.CoefficientsMissing = state.PointsMissing = 0;
  state.FitState = 0;
  state.PointCount = 5;
  state.CoefficientCount = 3;
  state.Coefficients[2] = 8;
  state.CoefficientFixed[2] = 1;
  state.FormulaText = "X";
  state.DefaultDrive = 'A';
  // Byte 14 is a reserved one, so this shows that the kept record is wiped too and no old bytes
  // reach the next save.
  state.StateRecord[14] = 1;
  SetEmptyStateItems(state);
  EXPECT_EQ(state.FunctionMissing, 1);
  EXPECT_EQ(state.CoefficientsMissing, 1);
  EXPECT_EQ(state.PointsMissing, 1);
  EXPECT_EQ(state.FitState, 1);
  EXPECT_EQ(state.PointCount, 0);
  EXPECT_EQ(state.CoefficientCount, 0);
  // The start value of a coefficient is 1, not 0.
  EXPECT_EQ(state.Coefficients[2], 1.0);
  EXPECT_EQ(state.CoefficientFixed[2], 0);
  EXPECT_TRUE(state.FormulaText.empty());
  EXPECT_EQ(state.DefaultDrive, 'C');
  EXPECT_EQ(state.StateRecord, Record{});
}

TEST(EquationRecordTest, HoldsThreeTextsAndTheOrderAtTheirOffsets) {
  AppState state;
  state.OdeText1 = "X+Y";
  // 255 is the longest text a length byte can describe. It fills its 256-byte slot, so its last
  // character lands at 256 + 255 = 511, right before the third text.
  state.OdeText2 = std::string(255, 'Z');
  state.OdeTextN = "";
  state.OdeOrder = 4;
  const auto record = MakeEquationRecord(state);
  // Three slots of 256 bytes plus a two-byte order make 770.
  ASSERT_EQ(record.size(), 770u);
  EXPECT_EQ(record[0], 3);
  EXPECT_EQ(record[1], 'X');
  EXPECT_EQ(record[256], 255);
  EXPECT_EQ(record[511], 'Z');
  EXPECT_EQ(record[512], 0);
  // The order is stored low byte first, so 4 becomes 4, 0.
  EXPECT_EQ(record[768], 4);
  EXPECT_EQ(record[769], 0);

  // Reading into a second state makes sure the values come from the record and not from what
  // `state` already held.
  AppState back;
  TakeEquationRecord(record, back);
  EXPECT_EQ(back.OdeText1, state.OdeText1);
  EXPECT_EQ(back.OdeText2, state.OdeText2);
  EXPECT_EQ(back.OdeTextN, state.OdeTextN);
  EXPECT_EQ(back.OdeOrder, 4);
}

}  // namespace
}  // namespace korvelan
