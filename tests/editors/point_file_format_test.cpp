/*
 * Checks the text form of a point table, a count line followed by one line per point, both as
 * parsed and as formatted. The parse tests run through tables of lines with the values expected or
 * a refusal, and preset the outputs to -99 to show that a refusal leaves them alone. The format
 * tests compare exact text, then feed it back to the parser. The number style comes from the
 * shared application state, so tests that format reset it before and after.
 */
#include "editors/PointFileFormat.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Real6.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

// The limit is on characters, not on value: 100 passes while 0100 is refused, and so is $FFF,
// where the $ counts too. A blank line is accepted as 0.
TEST(PointFileFormat, CountLines) {
  const struct {
    std::string line;
    bool ok;
    int16_t count;
  } cases[] = {
      {"  2", true, 2},
      {"100", true, 100},
      {"101", true, 101},  // read; the range is the loader's business
      {"", true, 0},
      {"     ", true, 0},
      {"  7 points", true, 7},  // the number ends at the first blank
      {"+5", true, 5},
      {"-3", true, -3},
      {"$1F", true, 31},
      {"0100", false, 0},  // four characters
      {"1234", false, 0},
      {"$FFF", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"\t3", false, 0},                      // only blanks separate
      {std::string(80, ' ') + "5", true, 0},  // beyond column 80
      {std::string(77, ' ') + "12", true, 12},
      {std::string(78, ' ') + "123", true, 12},  // cut at column 80
  };
  for (const auto& c : cases) {
    int16_t count = -99;
    EXPECT_EQ(ParseCountLine(c.line, count), c.ok) << '"' << c.line << '"';
    const int16_t expected = c.ok ? c.count : int16_t{-99};  // left as it was when refused
    EXPECT_EQ(count, expected) << '"' << c.line << '"';
  }
}

// A missing number becomes 0, and only 80 columns are read. After 78 blanks the 1 is in column 79
// and the 2 in column 81, which gives (1, 0); after 79 blanks, 12 is cut to 1.
TEST(PointFileFormat, PointLines) {
  const std::string long_number = "1." + std::string(36, '0');  // 38 characters
  const struct {
    std::string line;
    bool ok;
    double x, y;
  } cases[] = {
      {"     1.000000      2.000000", true, 1, 2},
      {"     3.500000     -4.000000", true, 3.5, -4},
      {"1 2", true, 1, 2},
      {"   1.5E3     -2e-1   ", true, 1500, -0.2},
      {" 1.234568E+06 -2.500000E-05", true, 1234568, -0.000025},
      {"", true, 0, 0},
      {"        ", true, 0, 0},
      {"3.5", true, 3.5, 0},
      {"  -7   ", true, -7, 0},
      {"1 2 garbage after", true, 1, 2},
      {long_number + " 2", true, 1, 2},
      {long_number + "0 2", false, 0, 0},  // 39 characters
      {"1 " + long_number + "0", false, 0, 0},
      {"1,5 2", false, 0, 0},
      {"1;2", false, 0, 0},
      {"x 2", false, 0, 0},
      {"1 y", false, 0, 0},
      {".5 1", false, 0, 0},
      {"1\t2", false, 0, 0},
      {"1E39 0", false, 0, 0},  // beyond the Real6 range
      {std::string(76, ' ') + "1 2", true, 1, 2},
      {std::string(78, ' ') + "1 2", true, 1, 0},  // the 2 is column 81
      {std::string(79, ' ') + "12 2", true, 1, 0},
  };
  for (const auto& c : cases) {
    double x = -99, y = -99;
    EXPECT_EQ(ParsePointLine(c.line, x, y), c.ok) << '"' << c.line << '"';
    if (c.ok) {
      // Numbers are read to the nearest Real6.
      EXPECT_EQ(x, RoundToReal6(c.x)) << '"' << c.line << '"';
      EXPECT_EQ(y, RoundToReal6(c.y)) << '"' << c.line << '"';
    } else {
      // Matters most for "1 y": the first number is good, yet x must not be stored once the second
      // fails.
      EXPECT_EQ(x, -99) << "left as it was: " << c.line;
      EXPECT_EQ(y, -99) << "left as it was: " << c.line;
    }
  }
}

TEST(PointFileFormat, WrittenLines) {
  ResetAppState();
  EXPECT_EQ(FormatCountLine(2), "  2");
  EXPECT_EQ(FormatCountLine(100), "100");
  EXPECT_EQ(FormatPointLine(1, 2), "     1.000000      2.000000");
  EXPECT_EQ(FormatPointLine(3.5, -4), "     3.500000     -4.000000");
  // Both styles keep the layout: 13 characters, a blank, 13 characters.
  App().ExponentDisplay = true;
  EXPECT_EQ(FormatPointLine(1, -2), " 1.000000E+00 -2.000000E+00");
  ResetAppState();
}

TEST(PointFileFormat, WrittenLinesReadBack) {
  ResetAppState();
  // -99999 and 999999 just fill 13 characters with their six decimals; 1234567.5 would need 14 in
  // that style.
  const double values[][2] = {{0, 0}, {-99999, 999999}, {1234567.5, -0.00009}, {0.0001, 1e30}};
  for (bool exponent : {false, true}) {
    App().ExponentDisplay = exponent;
    for (const auto& v : values) {
      double x = 0, y = 0;
      ASSERT_TRUE(ParsePointLine(FormatPointLine(v[0], v[1]), x, y));
      // In exponent style 1234567.5 keeps seven digits and may come back 0.5 off, within the 1.23
      // allowed. For 0 the tolerance is 0, so it must come back exactly.
      EXPECT_NEAR(x, v[0], std::abs(v[0]) * 1e-6);
      EXPECT_NEAR(y, v[1], std::abs(v[1]) * 1e-6);
    }
  }
  ResetAppState();
}

}  // namespace
}  // namespace korvelan
