// The Simpson command on a headless PC: its screen, the bounds error for
// equal or decreasing bounds, the error line of a failed evaluation and the
// bounds kept between calculations.

#include <string>
#include <string_view>

#include "CalcTestSupport.h"
#include "calc/SimpsonCommand.h"

namespace korvelan {
namespace {

using calctest::CalcCommandTest;

constexpr std::string_view kDomainError = "Erreur de calcul : revoir le domaine de definition de F";
constexpr std::string_view kBoundsError = "Erreur de definition des bornes";
constexpr std::string_view kAnother = "Voulez vous un autre calcul ? O/N [O]";

std::string BoundsLine(std::string_view a, std::string_view b) {
  std::string line = "ENTRER La borne Inferieure :" + std::string(a);
  line.resize(40, ' ');
  return line + "ENTRER La borne Superieure :" + std::string(b);
}

TEST_F(CalcCommandTest, SimpsonScreen) {
  SetFunction("A*X*X", {1});
  ASSERT_TRUE(Run(SimpsonCommand, {"0", "Enter", "3", "Enter", "N"}));
  EXPECT_EQ(Line(1), std::string(29, ' ') + "INTEGRALE DE SIMPSON");
  EXPECT_EQ(Line(2), std::string(29, ' ') + std::string(20, '-'));
  EXPECT_EQ(Line(4), std::string(11, ' ') + "F(X)=A*X*X");
  EXPECT_EQ(Line(7), std::string(11, ' ') + "A=     1.000000");
  EXPECT_EQ(Line(10), BoundsLine("0", "3"));
  // Exact for a polynomial of degree 2.
  EXPECT_EQ(Line(12), "L'INTEGRALE DE F DE 0 a 3 est :9");
  EXPECT_EQ(Line(13), "");
  EXPECT_EQ(Line(14), kAnother);
}

TEST_F(CalcCommandTest, SimpsonResults) {
  struct Case {
    const char* what;
    const char* formula;
    std::initializer_list<std::string_view> bounds;
    std::string_view result;
  };
  const Case cases[] = {
      {"cubic", "A*X*X*X", {"-1", "Enter", "2", "Enter"}, "L'INTEGRALE DE F DE -1 a 2 est :3.75"},
      {"sine over a half period",
       "A*SIN(X)",
       {"0", "Enter", "3.14159265", "Enter"},
       "L'INTEGRALE DE F DE 0 a 3.141593 est :2"},
      // Both bounds 0 at the first calculation: not an integral of 0.
      {"equal bounds", "A*X", {"Enter", "Enter"}, kBoundsError},
      {"decreasing bounds", "A*X", {"2", "Enter", "1", "Enter"}, kBoundsError},
      // F(a) itself fails.
      {"LN from 0", "LN(A*X)", {"0", "Enter", "1", "Enter"}, kDomainError},
      {"beyond the range", "A*1E36+0*X", {"0", "Enter", "1000", "Enter"}, kDomainError},
      // A pole inside the interval that no grid point hits.
      {"pole between the grid points", "A/(X-0.333)", {"0", "Enter", "1", "Enter"}, ""},
  };
  for (const Case& c : cases) {
    SetFunction(c.formula, {1});
    Script(c.bounds);
    ASSERT_TRUE(Run(SimpsonCommand, {"N"})) << c.what;
    if (c.result.empty()) {
      EXPECT_EQ(Line(12).rfind("L'INTEGRALE DE F DE 0 a 1 est :", 0), 0u) << Line(12);
    } else {
      EXPECT_EQ(Line(12), c.result) << c.what;
    }
    EXPECT_EQ(Line(14), kAnother) << c.what;
  }
}

TEST_F(CalcCommandTest, SimpsonKeepsTheBoundsAndRepeatsUntilN) {
  SetFunction("A*X*X", {1});
  // Enter at both prompts of the second calculation reuses [1, 2].
  ASSERT_TRUE(Run(SimpsonCommand, {"1", "Enter", "2", "Enter", "Enter", "Enter", "Enter", "n"}));
  EXPECT_EQ(Line(10), BoundsLine("", ""));
  EXPECT_EQ(Line(12), "L'INTEGRALE DE F DE 1 a 2 est :2.333333");
  // A typed bound replaces only itself.
  ASSERT_TRUE(
      Run(SimpsonCommand, {"1", "Enter", "2", "Enter", "O", "Enter", "4", "Enter", "@right"}));
  EXPECT_EQ(Line(12), "L'INTEGRALE DE F DE 1 a 4 est :21");
  // Anything but N goes on to a fresh screen.
  for (const char* answer : {"x", "@left"}) {
    EXPECT_FALSE(Run(SimpsonCommand, {"1", "Enter", "2", "Enter", answer})) << answer;
    EXPECT_EQ(Line(10), "ENTRER La borne Inferieure :") << answer;
    EXPECT_EQ(Line(12), "") << answer;
  }
}

TEST_F(CalcCommandTest, SimpsonAsksAgainForAnInvalidBound) {
  SetFunction("A*X", {2});
  ASSERT_TRUE(
      Run(SimpsonCommand, {"0,5", "Enter", "0.5", "Enter", "1E", "Enter", "1.5", "Enter", "N"}));
  EXPECT_EQ(Line(10), BoundsLine("0.5", "1.5"));
  EXPECT_EQ(Line(12), "L'INTEGRALE DE F DE 0.5 a 1.5 est :2");
}

}  // namespace
}  // namespace korvelan
