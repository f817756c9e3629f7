/*
 * Pins down which texts ParseReal and ParseInteger accept and what value each gives. Accepted
 * reals must come out as exact Real6 values, accepted integers as signed 16-bit words, and a
 * refused text must leave the output variable alone. The variable is preset to a number that its
 * table does not expect, so a missing or unwanted write shows up.
 */
#include "ui/NumberSyntax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/Real6.h"

namespace korvelan {
namespace {

TEST(NumberSyntax, AcceptedRealsAreRoundedToTheNearestReal6) {
  // The fifty zeros make digits and exponent extreme on their own but harmless together: 1
  // followed by them with E-20 is 1E30, and 0.(zeros)1E60 is 1E-51 * 1E60 = 1E9. The range may be
  // judged only on the combined value.
  const std::string many_zeros(50, '0');
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"12.5", 12.5},
      {" -1.5E3", -1500},
      {"+7", 7},
      {"   3", 3},
      {"007.50", 7.5},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"2.5e-3", RoundToReal6(0.0025)},
      {"0.1", RoundToReal6(0.1)},
      {"-0.1", RoundToReal6(-0.1)},
      {"2.0000005", RoundToReal6(2.0000005)},
      {"0", 0},
      {"-0", 0},
      {"0.000E99999", 0},
      {"1" + many_zeros + "E-20", RoundToReal6(1e30)},
      {"0." + many_zeros + "1E60", RoundToReal6(1e9)},
      {"1.7E38", RoundToReal6(1.7e38)},
      {"-1.7E38", RoundToReal6(-1.7e38)},
      {"3E-39", RoundToReal6(3e-39)},
      // Above the largest Real6 only by the rounding of the digits written,
      // as the display shows it: the largest Real6.
      {"1.701412E+38", kReal6Max},
      {"-1.701412E38", -kReal6Max},
      {"17014.12E34", kReal6Max},
      {"1.701411835E38", kReal6Max},
      {"2.938735877E-39", kReal6Min},
      {"-2.9387E-39", -kReal6Min},
      // Below the smallest Real6 the value becomes 0, as the run-time did.
      {"1E-40", 0},
      {"-1E-50", 0},
      {"2.9386E-39", 0},
      {"1E-99999999999999", 0},
  };
  for (const auto& c : cases) {
    double value = -123;
    ASSERT_TRUE(ParseReal(c.text, value)) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(value, RoundToReal6(value)) << "not a Real6: " << c.text;
    // The comparison above cannot see this, because -0.0 == 0.0; "-0" and "-1E-50" must both give
    // a plain zero.
    EXPECT_FALSE(std::signbit(value) && value == 0) << "negative zero: " << c.text;
  }
}

TEST(NumberSyntax, RefusedRealsLeaveTheValue) {
  // The tolerance above the largest Real6, about 1.70141183E38, is half a unit of the last digit
  // written. 1.701412E38 is 0.00000017 too high, within 0.0000005, and is accepted; 1.7014120E38
  // has one more digit, allows only 0.00000005, and is refused.
  const char* cases[] = {
      "",
      "   ",
      "12,5",
      ".5",
      "5.",
      "-.5",
      "2E",
      "2E+",
      "2e-",
      "1.5 ",
      "- 5",
      "+-5",
      "++5",
      "1.2.3",
      "E5",
      "1e3x",
      "abc",
      "$10",
      "1 000",
      "\t5",
      "5-",
      "1.5E3.",
      "1E1E1",
      "+",
      "-",
      "NAN",
      "INF",
      "1.8E38",
      "-1.8E38",
      "1E39",
      "1E99999999999",
      "170141183460469231731687303715884105728",
      // Beyond the range by more than the rounding of the digits written.
      "1.701413E38",
      "1.70142E38",
      "1.7014120E38",
      "1.70141183461E38",
      "-1.7015E38",
  };
  for (const char* text : cases) {
    double value = 42;
    EXPECT_FALSE(ParseReal(text, value)) << '"' << text << '"';
    EXPECT_EQ(value, 42) << '"' << text << '"';
  }
}

TEST(NumberSyntax, AcceptedIntegers) {
  // The sign is applied after the word is taken as signed: $FFFF is -1, so -$FFFF gives 1, while
  // negating $8000 wraps round to -32768.
  const struct {
    const char* text;
    int16_t value;
  } cases[] = {
      {"0", 0},
      {"+7", 7},
      {"-7", -7},
      {"  42", 42},
      {"007", 7},
      {"32767", 32767},
      {"-32768", -32768},
      {"+32767", 32767},
      // Hexadecimal: a 16-bit word, taken as signed.
      {"$0", 0},
      {"$7F", 127},
      {"$7fff", 32767},
      {"$8000", -32768},
      {"$FFFF", -1},
      {"$0000FFFF", -1},
      {"-$1", -1},
      {"-$FFFF", 1},
      {"-$8000", -32768},
      {" +$10", 16},
  };
  for (const auto& c : cases) {
    int16_t value = 99;
    ASSERT_TRUE(ParseInteger(c.text, value)) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(NumberSyntax, RefusedIntegersLeaveTheValue) {
  // Decimal texts must fit -32768 to 32767, but hexadecimal ones may use all 16 bits, so $10000 is
  // the first too large. The sign belongs before the $, and blanks may only lead.
  const char* cases[] = {
      "",       "  ",     "32768", "-32769", "99999999999999999999",
      "$",      "$10000", "$G",    "1.5",    "1E3",
      "12 ",    "+",      "-",     "$-1",    "0x10",
      "--1",    "1a",     "- 1",   "$ 1",    "12,5",
      "$FFFFF",
  };
  for (const char* text : cases) {
    int16_t value = 99;
    EXPECT_FALSE(ParseInteger(text, value)) << '"' << text << '"';
    EXPECT_EQ(value, 99) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace korvelan
