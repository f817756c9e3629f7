/*
 * Encodes coefficients into a fixed record and decodes them again, in memory only. The arrays
 * count from 1 and leave index 0 unused; in the record the count is at offset 0, the values start
 * at 2 in steps of 6 and the flags at 38 in steps of 2.
 */
#include "editors/CoefficientRecord.h"

#include <gtest/gtest.h>

#include "platform/Real6.h"

namespace korvelan {
namespace {

TEST(CoefficientRecord, LayoutWithZerosAfterTheCount) {
  // Slots 3 to 6 hold non-zero values and flags on purpose: with a count of 2 they must not reach
  // the record.
  CoefficientValues values{0, 1.0, -2.5, 7, 8, 9, 10};
  CoefficientFlags flags{0, 0, 1, 1, 1, 1, 1};
  const CoefficientRecord record = EncodeCoefficientRecord(2, values, flags);
  CoefficientRecord expected{};
  expected[0] = 2;
  const Real6Bytes one = EncodeReal6(1.0), minus = EncodeReal6(-2.5);
  std::copy(one.begin(), one.end(), expected.begin() + 2);
  std::copy(minus.begin(), minus.end(), expected.begin() + 8);
  expected[38] = 0;  // A adjusted
  expected[40] = 1;  // B fixed
  EXPECT_EQ(record, expected);
}

TEST(CoefficientRecord, RoundTripOfSixCoefficients) {
  CoefficientValues values{0, 1.5, -2, 3e-5, 4e10, 0, -6};
  CoefficientFlags flags{0, 1, 0, 1, 0, 1, 0};
  DecodedCoefficients decoded;
  ASSERT_TRUE(DecodeCoefficientRecord(EncodeCoefficientRecord(6, values, flags), decoded));
  EXPECT_EQ(decoded.n, 6);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(decoded.values[k], RoundToReal6(values[k])) << k;
    EXPECT_EQ(decoded.flags[k], flags[k]) << k;
  }
}

TEST(CoefficientRecord, DamagedRecordsRefused) {
  CoefficientValues values{0, 1, 1, 1, 1, 1, 1};
  CoefficientFlags flags{};
  const struct {
    const char* name;
    size_t offset;
    int16_t word;
    bool ok;
  } cases[] = {
      {"n = 7", 0, 7, false},
      {"n = -1", 0, -1, false},
      {"flag 2 of A", 38, 2, false},
      {"flag -1 of C", 42, -1, false},
      {"odd flag after n", 48, 5, true},  // not meaningful, not read
  };
  for (const auto& c : cases) {
    CoefficientRecord record = EncodeCoefficientRecord(3, values, flags);
    // Offset 42 is the third flag (38 + 2 * 2), inside the count of 3; 48 is the sixth, outside
    // it.
    PutInt16(record, c.offset, c.word);
    DecodedCoefficients decoded;
    // A count no record can give, so finding it afterwards proves the refused decode wrote nothing
    // there.
    decoded.n = 99;
    EXPECT_EQ(DecodeCoefficientRecord(record, decoded), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(decoded.n, 99) << c.name << ": left as it was";
    }
  }
}

}  // namespace
}  // namespace korvelan
