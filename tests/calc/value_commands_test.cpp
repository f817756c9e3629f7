// The value and derivative commands on a headless PC: their screens, the x
// kept between calculations, the answers that repeat or stop, the prompt
// that repeats on a bad number and the single error line.

#include <string>
#include <string_view>

#include "CalcTestSupport.h"
#include "calc/ValueCommands.h"

namespace korvelan {
namespace {

using calctest::CalcCommandTest;

const std::string kPad11(11, ' ');
constexpr std::string_view kDomainError = "Erreur de calcul : revoir le domaine de definition de F";
constexpr std::string_view kAnother = "Voulez vous un autre calcul ? O/N [O]";

// The formula is given in lower case with blanks and expected as A*X+B. With x=3 the result is
// 2*3-1.5=4.5, written without trailing zeros.
TEST_F(CalcCommandTest, ValueScreen) {
  SetFunction("a*x + b", {2, -1.5});
  ASSERT_TRUE(Run(ValueCommand, {"3", "Enter", "N"}));
  EXPECT_EQ(Line(1), std::string(32, ' ') + "CALCUL DE F(X)");
  EXPECT_EQ(Line(2), std::string(32, ' ') + "--------------");
  EXPECT_EQ(Line(3), "");
  EXPECT_EQ(Line(4), kPad11 + "F(X)=A*X+B");
  EXPECT_EQ(Line(5), "");
  EXPECT_EQ(Line(7), kPad11 + "A=     2.000000  B=    -1.500000");
  EXPECT_EQ(Line(8), "");
  EXPECT_EQ(Line(10), "ENTRER X :3");
  EXPECT_EQ(Line(11), "");
  EXPECT_EQ(Line(12), "F(3)=4.5");
  EXPECT_EQ(Line(13), "");
  EXPECT_EQ(Line(14), kAnother);
}

// The derivative is a central difference with a step of 0.001, here (F(3.001)-F(2.999))/0.002. For
// a square the step cancels out, so the expected text is exactly 6.
TEST_F(CalcCommandTest, DerivativeScreen) {
  SetFunction("A*X*X", {1});
  ASSERT_TRUE(Run(DerivativeCommand, {"3", "Enter", "n"}));
  EXPECT_EQ(Line(1), std::string(20, ' ') + "CALCUL DE LA DERIVEE DE F AU POINT X");
  EXPECT_EQ(Line(2), std::string(20, ' ') + std::string(36, '-'));
  EXPECT_EQ(Line(4), kPad11 + "F(X)=A*X*X");
  EXPECT_EQ(Line(7), kPad11 + "A=     1.000000");
  EXPECT_EQ(Line(10), "ENTRER X :3");
  EXPECT_EQ(Line(12), "La derivee de F en 3 est :6");
  EXPECT_EQ(Line(14), kAnother);
}

// The first line takes 50 characters of the formula and cuts it wherever that falls, here after
// F*. The rest is indented by 16, the margin of 11 plus the width of F(X)=. Three coefficients
// fill a line.
TEST_F(CalcCommandTest, LongFormulaAndSixCoefficientsInTheHeader) {
  SetFunction("A*SIN(X)+B*COS(X)+C*EXP(X/10)+D*LN(X)+E*SQRT(X)+F*X*X", {1, 2, 3, 4, 5, -6});
  ASSERT_TRUE(Run(ValueCommand, {"1", "Enter", "N"}));
  EXPECT_EQ(Line(4), kPad11 + "F(X)=A*SIN(X)+B*COS(X)+C*EXP(X/10)+D*LN(X)+E*SQRT(X)+F*");
  EXPECT_EQ(Line(5), std::string(16, ' ') + "X*X");
  EXPECT_EQ(Line(7), kPad11 + "A=     1.000000  B=     2.000000  C=     3.000000");
  EXPECT_EQ(Line(8), kPad11 + "D=     4.000000  E=     5.000000  F=    -6.000000");
  EXPECT_EQ(Line(9), "");
}

// Enter alone takes x as 0, so F is B. The header keeps a signed two-digit exponent, while the
// result line shortens it to E6.
TEST_F(CalcCommandTest, TheHeaderFollowsTheExponentSetting) {
  SetFunction("A*X+B", {2, 1234567.89});
  App().ExponentDisplay = true;
  ASSERT_TRUE(Run(ValueCommand, {"Enter", "N"}));
  EXPECT_EQ(Line(7), kPad11 + "A= 2.000000E+00  B= 1.234568E+06");
  EXPECT_EQ(Line(12), "F(0E)=1.234568E6");
}

TEST_F(CalcCommandTest, AnEmptyEntryKeepsTheLastX) {
  struct Case {
    const char* what;
    std::initializer_list<std::string_view> script;
    const char* prompt_line;
    const char* result;
  };
  const Case cases[] = {
      {"0 at the first calculation", {"Enter", "N"}, "ENTRER X :", "F(0)=1"},
      {"the x of the previous one", {"2", "Enter", "Enter", "Enter", "N"}, "ENTRER X :", "F(2)=5"},
      {"a new x replaces it", {"2", "Enter", "o", "-1", "Enter", "N"}, "ENTRER X :-1", "F(-1)=-1"},
  };
  // F is 2x+1. In the second script the second Enter accepts another calculation and the third
  // leaves the prompt empty, so row 10 shows no number although x=2 is used again.
  for (const Case& c : cases) {
    SetFunction("A*X+B", {2, 1});
    ASSERT_TRUE(Run(ValueCommand, c.script)) << c.what;
    EXPECT_EQ(Line(10), c.prompt_line) << c.what;
    EXPECT_EQ(Line(12), c.result) << c.what;
  }
}

TEST_F(CalcCommandTest, OnlyNStopsTheValueAndDerivativeCommands) {
  struct Case {
    const char* answer;
    bool stops;
  };
  const Case cases[] = {{"Enter", false}, {"o", false}, {"x", false},    {"@left", false},
                        {"n", true},      {"N", true},  {"@right", true}};
  // Run is true when the command returned and false when the keys ran out while it still waited.
  // The first Enter takes the kept x, the second item answers the question.
  for (void (*command)() : {ValueCommand, DerivativeCommand}) {
    for (const Case& c : cases) {
      SetFunction("A*X", {1});
      EXPECT_EQ(Run(command, {"Enter", c.answer}), c.stops) << c.answer;
      // Going on shows a fresh screen that waits at the prompt.
      if (!c.stops) {
        EXPECT_EQ(Line(10), "ENTRER X :") << c.answer;
        EXPECT_EQ(Line(12), "") << c.answer;
      }
    }
  }
}

// A decimal comma and a point without a digit before it are both refused. Row 10 ends up with the
// 4 alone, and F(4)=2*4+1=9.
TEST_F(CalcCommandTest, AnInvalidNumberAsksAgain) {
  SetFunction("A*X+B", {2, 1});
  ASSERT_TRUE(Run(ValueCommand, {"12,5", "Enter", ".5", "Enter", "4", "Enter", "N"}));
  EXPECT_EQ(Line(10), "ENTRER X :4");
  EXPECT_EQ(Line(12), "F(4)=9");
}

TEST_F(CalcCommandTest, EveryEvaluationFailureGivesTheSameLine) {
  struct Case {
    const char* what;
    void (*command)();
    const char* formula;
    const char* x;
    std::string_view result;
  };
  const Case cases[] = {
      {"value outside the domain", ValueCommand, "LN(A*X)", "-1", kDomainError},
      {"division by zero", ValueCommand, "A/X", "0", kDomainError},
      {"value near the edge", ValueCommand, "LN(A*X)", "0.0005", "F(0.0005)=-7.600902"},
      // x - 0.001 is below 0 although F(0.0005) is defined.
      {"derivative near the edge", DerivativeCommand, "LN(A*X)", "0.0005", kDomainError},
      // 2 + h^2 f'''(x) / 6 with h = 0.001: the step shows in the 6th decimal.
      {"derivative inside", DerivativeCommand, "LN(A*X)", "0.5",
       "La derivee de F en 0.5 est :2.000003"},
      // (1E36 + 1E36) / 0.002 is beyond what a 6-byte real holds.
      {"derivative beyond the range", DerivativeCommand, "A*1E36*SIGN(X)", "0", kDomainError},
  };
  // The error line takes the place of the result on row 12. The question still follows on row 14,
  // so a failed evaluation does not end the command.
  for (const Case& c : cases) {
    SetFunction(c.formula, {1});
    ASSERT_TRUE(Run(c.command, {c.x, "Enter", "N"})) << c.what;
    EXPECT_EQ(Line(12), c.result) << c.what;
    EXPECT_EQ(Line(14), kAnother) << c.what;
  }
}

// The first script ends at the question, hence the false result. The second run gives 2*1+10=12
// without a new SetFunction, so a changed coefficient needs no recompiled formula.
TEST_F(CalcCommandTest, TheCurrentCoefficientsAreUsed) {
  SetFunction("A*X+B", {2, 1});
  Script({"1", "Enter"});
  ASSERT_FALSE(RunScript(ValueCommand));
  EXPECT_EQ(Line(12), "F(1)=3");
  App().Coefficients[2] = 10;
  ASSERT_TRUE(Run(ValueCommand, {"1", "Enter", "N"}));
  EXPECT_EQ(Line(12), "F(1)=12");
}

}  // namespace
}  // namespace korvelan
