/*
 * Checks the conversion between double and a six-byte real: exact bytes, rounding, range limits
 * and storage inside a record. Encoding is compared with known bytes, and decoding with
 * RoundToReal6, which gives the double that survives being stored. Two range tests are kept apart,
 * one judging the value after rounding and the other the value as it stands.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Real6.h"

namespace korvelan {
namespace {

struct Real6Case {
  double value;
  Real6Bytes bytes;
};

TEST(Real6, EncodesTheDocumentedExamples) {
  // Byte 0 is the exponent plus 129, and the top bit of byte 5 is the sign; the leading 1 of the
  // fraction is not stored. For 10 = 1.25 * 2^3 the exponent byte is 0x84, and the 0.25 becomes
  // 0x20 in the last byte.
  const Real6Case cases[] = {
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},
      {10.0, {0x84, 0, 0, 0, 0, 0x20}},
      {999999.0, {0x94, 0, 0, 0xF0, 0x23, 0x74}},
      {-99999.0, {0x91, 0, 0, 0x80, 0x4F, 0xC3}},
      {0.0001, {0x73, 0xE2, 0x58, 0x17, 0xB7, 0x51}},
      {0.0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Real6Case& c : cases) {
    EXPECT_EQ(EncodeReal6(c.value), c.bytes) << c.value;
    EXPECT_EQ(DecodeReal6(c.bytes), RoundToReal6(c.value)) << c.value;
  }
}

TEST(Real6, ExponentZeroDecodesToZeroWhateverTheOtherBytes) {
  Real6Bytes junk{0, 0xFF, 0x12, 0x34, 0x56, 0xFF};
  EXPECT_EQ(DecodeReal6(junk), 0.0);
}

TEST(Real6, RoundingCarryIncrementsTheExponent) {
  // Just below 2: the 39-bit fraction rounds up to 2.0 exactly.
  double below_two = 2.0 - std::ldexp(1.0, -45);
  EXPECT_EQ(RoundToReal6(below_two), 2.0);
  EXPECT_EQ(EncodeReal6(below_two)[0], 0x82);
}

TEST(Real6, OutOfRangeSaturatesAndTinyBecomesZero) {
  EXPECT_EQ(RoundToReal6(1e39), kReal6Max);
  EXPECT_EQ(RoundToReal6(-1e39), -kReal6Max);
  EXPECT_EQ(RoundToReal6(HUGE_VAL), kReal6Max);
  EXPECT_EQ(RoundToReal6(1e-40), 0.0);
  // NaN is stored as zero without any sign of it; only FitsReal6 tells it apart from a real zero.
  EXPECT_EQ(RoundToReal6(NAN), 0.0);
  EXPECT_TRUE(FitsReal6(1.7e38));
  EXPECT_FALSE(FitsReal6(1.8e38));
  EXPECT_FALSE(FitsReal6(NAN));
  EXPECT_TRUE(FitsReal6(1e-45));  // stored as zero
  EXPECT_NEAR(kReal6Max, 1.7014118e38, 1e31);
}

TEST(Real6, TheLimitsAreTheExtremeEncodings) {
  // The largest exponent is 0xFF - 129 = 126 with all fraction bits set. The smallest positive
  // value has exponent byte 1, that is 2^-128, because 0 is kept for zero.
  EXPECT_EQ(kReal6Max, DecodeReal6(Real6Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(kReal6Min, DecodeReal6(Real6Bytes{0x01, 0, 0, 0, 0, 0}));
  EXPECT_EQ(EncodeReal6(kReal6Max), (Real6Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST(Real6, FitsOnceRoundedOrWithinTheRangeAsItIs) {
  // Half a last-place unit of the top exponent: 2^86. Between kReal6Max and
  // kReal6Max + 2^86 a value rounds down to kReal6Max, so it fits once
  // rounded but is beyond the range as it is; from there on (the tie rounds
  // away from zero) it fits neither way.
  const double half_unit = 0x1p86;
  struct Case {
    const char* what;
    double x;
    bool fits, within;
  };
  const Case cases[] = {
      {"zero", 0.0, true, true},
      {"below the smallest, stored as zero", 1e-45, true, true},
      {"the largest", kReal6Max, true, true},
      {"the largest, negative", -kReal6Max, true, true},
      {"the next double", std::nextafter(kReal6Max, HUGE_VAL), true, false},
      {"just below the tie", std::nextafter(kReal6Max + half_unit, 0.0), true, false},
      {"the tie", kReal6Max + half_unit, false, false},
      {"the tie, negative", -(kReal6Max + half_unit), false, false},
      {"1.8E38", 1.8e38, false, false},
      {"infinity", HUGE_VAL, false, false},
      {"minus infinity", -HUGE_VAL, false, false},
      {"not a number", NAN, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitsReal6(c.x), c.fits) << c.what;
    EXPECT_EQ(WithinReal6Range(c.x), c.within) << c.what;
  }
}

TEST(Real6, RoundTripsEveryStoredValueExactly) {
  const double values[] = {3.141592653589793, -2.5e-30, 1.2345678901234e20, 7.0, -0.1};
  for (double v : values) {
    double r = RoundToReal6(v);
    // A rounded value must not move when rounded again, or saving and loading repeatedly would
    // drift. The tolerance is about twice the largest relative rounding error, 2^-40.
    EXPECT_EQ(RoundToReal6(r), r);
    EXPECT_NEAR(r, v, std::fabs(v) * 2e-12);
  }
}

TEST(Real6, RecordHelpersAreLittleEndian) {
  std::array<uint8_t, 10> rec{};
  // -2 is 0xFFFE, so the low byte 0xFE comes first. The real starts right after these two bytes.
  PutInt16(rec, 0, -2);
  PutReal6(rec, 2, 10.0);
  EXPECT_EQ(rec[0], 0xFE);
  EXPECT_EQ(rec[1], 0xFF);
  EXPECT_EQ(GetInt16(rec, 0), -2);
  EXPECT_EQ(rec[2], 0x84);
  EXPECT_EQ(GetReal6(rec, 2), 10.0);
}

}  // namespace
}  // namespace korvelan
