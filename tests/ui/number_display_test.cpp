#include "ui/NumberDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/Real6.h"
#include "state/AppState.h"
#include "ui/NumberSyntax.h"

namespace korvelan {
namespace {

struct DisplayCase {
  double x;
  bool exponent_display;
  const char* field;    // FormatReal
  const char* trimmed;  // FormatRealTrimmed
};

void CheckCases(const DisplayCase* begin, const DisplayCase* end) {
  for (const DisplayCase* c = begin; c != end; ++c) {
    const std::string field = FormatReal(c->x, c->exponent_display);
    EXPECT_EQ(field, c->field) << "x = " << c->x << " exponent " << c->exponent_display;
    EXPECT_EQ(field.size(), 13u) << c->x;
    EXPECT_EQ(TrimNumber(field), c->trimmed) << c->x;
  }
}

TEST(NumberDisplay, ExamplesOfTheTwoForms) {
  const DisplayCase cases[] = {
      {3.141593, false, "     3.141593", "3.141593"},
      {12.5, false, "    12.500000", "12.5"},
      {100, false, "   100.000000", "100"},
      {0, false, "     0.000000", "0"},
      {-99999, false, "-99999.000000", "-99999"},
      {1234567.89, false, " 1.234568E+06", "1.234568E6"},
      {-0.000025, false, "-2.500000E-05", "-2.5E-5"},
      {10000000000.0, false, " 1.000000E+10", "1E10"},
      {0, true, " 0.000000E+00", "0E"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

TEST(NumberDisplay, NotationFollowsTheFiveRules) {
  const double threshold = RoundToReal6(0.0001);
  const DisplayCase cases[] = {
      // Rule 1: above 999999.
      {999999, false, "999999.000000", "999999"},
      {999999.5, false, " 9.999995E+05", "9.999995E5"},
      {999999.4999999, false, " 9.999995E+05", "9.999995E5"},
      {999999.0000001, false, " 9.999990E+05", "9.99999E5"},
      // Rule 2: below -99999.
      {-99999.5, false, "-9.999950E+04", "-9.99995E4"},
      {-99999.0000005, false, "-9.999900E+04", "-9.9999E4"},
      // Rule 3: the threshold is the Real6 nearest to 0.0001, a hair below it.
      {0.0001, false, "     0.000100", "0.0001"},
      {threshold, false, "     0.000100", "0.0001"},
      {-threshold, false, "    -0.000100", "-0.0001"},
      {std::nextafter(threshold, 0.0), false, " 1.000000E-04", "1E-4"},
      {0.0001, true, " 1.000000E-04", "1E-4"},
      {2.0, true, " 2.000000E+00", "2E"},
      {1.5, true, " 1.500000E+00", "1.5E"},
      {-12.5, true, "-1.250000E+01", "-1.25E1"},
      // Rule 4: small but not zero, whatever the setting.
      {0.00009, false, " 9.000000E-05", "9E-5"},
      {0.00009, true, " 9.000000E-05", "9E-5"},
      {0.0000005, false, " 5.000000E-07", "5E-7"},
      {-1e-30, false, "-1.000000E-30", "-1E-30"},
      // Rule 5: zero, and a negative zero is no negative value.
      {-0.0, false, "     0.000000", "0"},
      {-0.0, true, " 0.000000E+00", "0E"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

TEST(NumberDisplay, RoundsTheDecimalValueHalfAwayFromZero) {
  const DisplayCase cases[] = {
      // Not exactly representable halves, rounded as the decimal reads.
      {1.0000005, false, "     1.000001", "1.000001"},
      {2.0000005, false, "     2.000001", "2.000001"},
      {-1.0000005, false, "    -1.000001", "-1.000001"},
      // The same once stored: the Real6 nearest to 2.0000005 lies below it.
      {RoundToReal6(2.0000005), false, "     2.000001", "2.000001"},
      {RoundToReal6(0.0001234565), false, "     0.000123", "0.000123"},
      // An exact binary half: half away from zero, not to even.
      {123456.7890625, false, "123456.789063", "123456.789063"},
      {0.0078125, false, "     0.007813", "0.007813"},
      {-0.0078125, false, "    -0.007813", "-0.007813"},
      {0.0000125, false, " 1.250000E-05", "1.25E-5"},
      {1.23456785, false, "     1.234568", "1.234568"},
      {1.23456785, true, " 1.234568E+00", "1.234568E"},
      // A carry through every digit.
      {9.9999999, false, "    10.000000", "10"},
      {9.9999999, true, " 1.000000E+01", "1E1"},
      {9999999.5, false, " 1.000000E+07", "1E7"},
      {-0.000099999999, false, "-1.000000E-04", "-1E-4"},
      {999998.9999996, false, "999999.000000", "999999"},
      {-99998.9999996, false, "-99999.000000", "-99999"},
      {0.1 + 0.2, false, "     0.300000", "0.3"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

TEST(NumberDisplay, ValuesADoubleHoldsAndARealDoesNot) {
  const double inf = std::numeric_limits<double>::infinity();
  const DisplayCase cases[] = {
      {kReal6Max, false, " 1.701412E+38", "1.701412E38"},
      {-kReal6Max, false, "-1.701412E+38", "-1.701412E38"},
      {kReal6Min, false, " 2.938736E-39", "2.938736E-39"},
      // Three exponent digits keep the field at 13 with one decimal less.
      {1e300, false, " 1.00000E+300", "1E300"},
      {-2.5e-300, false, "-2.50000E-300", "-2.5E-300"},
      {9.9999996e99, false, " 1.00000E+100", "1E100"},
      {9.999996e99, false, " 9.999996E+99", "9.999996E99"},
      {9.99999949e-100, false, " 1.000000E-99", "1E-99"},
      {4.9e-324, false, " 5.00000E-324", "5E-324"},  // the shortest decimal of it
      {std::numeric_limits<double>::quiet_NaN(), false, "          NAN", "NAN"},
      {inf, false, "          INF", "INF"},
      {-inf, true, "         -INF", "-INF"},
  };
  CheckCases(std::begin(cases), std::end(cases));
}

// Every text the display gives for a 6-byte real reads back, the largest
// ones included (1.701412E+38 lies above the largest Real6 only by the
// display's rounding), and comes back within the rounding of its digits.
TEST(NumberDisplay, EveryShownRealReadsBack) {
  std::vector<double> values = {kReal6Max,
                                RoundToReal6(1.7014118e38),
                                RoundToReal6(1.70141e38),
                                kReal6Min,
                                RoundToReal6(3e-39),
                                0.0001,
                                999999.5,
                                0};
  for (int power = -38; power <= 38; power += 7)
    values.push_back(RoundToReal6(9.9999996 * std::pow(10.0, power)));
  for (double magnitude : values) {
    for (double x : {magnitude, -magnitude}) {
      std::vector<std::string> texts = {FormatReal(x, false), FormatReal(x, true),
                                        TrimNumber(FormatReal(x, false))};
      for (int width = 9; width <= 17; ++width) texts.push_back(FormatExponent(x, width));
      for (const std::string& text : texts) {
        double back = 42;
        ASSERT_TRUE(ParseReal(text, back)) << '"' << text << "\" does not read back";
        EXPECT_LE(std::fabs(back - x), 1e-2 * std::fabs(x)) << text;
      }
    }
  }
}

// Whatever the magnitude, the field keeps 13 characters and an exponent form
// keeps its mantissa in [1, 10).
TEST(NumberDisplay, FieldIsAlwaysThirteenCharacters) {
  for (int power = -330; power <= 310; ++power) {
    for (double mantissa : {1.0, 4.9999995, 5.0000005, 9.99999949, 9.9999995, 9.99999999}) {
      for (double sign : {1.0, -1.0}) {
        const double x = sign * mantissa * std::pow(10.0, power);
        if (!std::isfinite(x) || x == 0) continue;
        for (bool exponent : {false, true}) {
          const std::string s = FormatReal(x, exponent);
          ASSERT_EQ(s.size(), 13u) << x;
          const size_t e = s.find('E');
          if (e == std::string::npos) continue;
          EXPECT_EQ(s[2], '.') << s;
          EXPECT_NE(s[1], '0') << s;
        }
      }
    }
  }
}

TEST(NumberDisplay, FormatRealFollowsTheSetting) {
  ResetAppState();
  App().ExponentDisplay = false;
  EXPECT_EQ(FormatReal(2.0), "     2.000000");
  EXPECT_EQ(FormatRealTrimmed(2.0), "2");
  App().ExponentDisplay = true;
  EXPECT_EQ(FormatReal(2.0), " 2.000000E+00");
  EXPECT_EQ(FormatRealTrimmed(2.0), "2E");
  EXPECT_EQ(FormatRealTrimmed(-0.000025), "-2.5E-5");
  ResetAppState();
}

TEST(NumberDisplay, TrimNumberSteps) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  1.500000E+00  ", "1.5E"},
      {"-1.000000E-10", "-1E-10"},
      {" 1.000000E-01", "1E-1"},
      {" 1.050000E+05", "1.05E5"},
      {"100", "100"},  // no point: the zeros are digits of the number
      {"  120.0  ", "120"},
      {"0.000100", "0.0001"},
      {"3.0E+00", "3E"},
      {"", ""},
      {"    ", ""},
      {"0", "0"},
      {" 5.", "5"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimNumber(c.in), c.out) << '"' << c.in << '"';
}

TEST(NumberDisplay, FormatExponentInAnyWidth) {
  const struct {
    double x;
    int width;
    const char* text;
  } cases[] = {
      // The criterion lines: 17 characters, 10 decimals.
      {1.0 / 3.0, 17, " 3.3333333333E-01"},
      {-2.0 / 3.0, 17, "-6.6666666667E-01"},
      {0.0, 17, " 0.0000000000E+00"},
      {123456789.0, 17, " 1.2345678900E+08"},
      // The scale dialog: 9 characters, 2 decimals.
      {1234.5, 9, " 1.23E+03"},
      {1.235, 9, " 1.24E+00"},
      {-5, 9, "-5.00E+00"},
      {0.995, 9, " 9.95E-01"},
      {9.996, 9, " 1.00E+01"},
      {-0.0, 9, " 0.00E+00"},
      // Width 13 is FormatReal's exponent form.
      {1234567.89, 13, " 1.234568E+06"},
      // Fewer than one decimal is not possible.
      {1234.5, 5, " 1.2E+03"},
      {9.96, 3, " 1.0E+01"},
      // Three exponent digits are written as they are.
      {1e-300, 17, " 1.0000000000E-300"},
      {1.5e200, 9, " 1.50E+200"},
      // More digits than a double has: zeros.
      {0.5, 30, " 5.00000000000000000000000E-01"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatExponent(c.x, c.width), c.text) << c.x;
}

TEST(NumberDisplay, FormatExponentWithWidthThirteenIsTheFieldOfFormatReal) {
  for (double x : {1e10, -2.5e-5, 0.00009, 999999.5, -1e-30, 1.7e38}) {
    EXPECT_EQ(FormatExponent(x, 13), FormatReal(x, false)) << x;
    EXPECT_EQ(FormatExponent(x, 13), FormatReal(x, true)) << x;
  }
}

}  // namespace
}  // namespace korvelan
