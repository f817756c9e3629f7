// The second-order command on a headless PC: the sine of y'' = -y in the
// point table, its screens, and the equations asked again (of both the
// first- and the second-order commands) without a message.

#include "ode/SecondOrderCommand.h"

#include <cmath>
#include <functional>
#include <string>

#include "OdeTestSupport.h"
#include "ode/FirstOrderCommand.h"

namespace korvelan {
namespace {

using odetest::OdeCommandTest;

TEST_F(OdeCommandTest, SecondOrderHarmonicOscillatorGivesTheSine) {
  Answers({"-Y", "0", "3.14159", "0", "1", "10", "20"});
  ASSERT_TRUE(Run(SolveSecondOrderCommand));
  const AppState& app = App();
  ASSERT_EQ(app.PointCount, 21);
  for (int i = 1; i <= 21; ++i) {
    EXPECT_NEAR(PointX(i), (i - 1) * 3.14159 / 20, 1e-11);
    EXPECT_NEAR(PointY(i), std::sin(PointX(i)), 1e-7) << "point " << i;
  }
  EXPECT_NEAR(PointY(21), 0, 1e-5);
  EXPECT_EQ(app.PointsMissing, 0);
  EXPECT_EQ(app.FitState, 1);
  EXPECT_EQ(app.ReservedFlag, 1);
  EXPECT_EQ(app.OdeText2, "-Y");
  ExpectFunctionBack();

  EXPECT_EQ(Line(3), "    l'equation differentielle est Y''=-Y");
  EXPECT_EQ(Line(5), "    Entrer X0 ?0");
  EXPECT_EQ(Line(6), "    Entrer X1 ?3.14159");
  EXPECT_EQ(Line(7), "    entrer la valeur initiale Y0 ?0");
  EXPECT_EQ(Line(9), "    entrer la valeur initiale Y'(0) ?1");
  EXPECT_EQ(Line(11), "    entrer la FINESSE < 500 : FI ?10");
  EXPECT_EQ(Line(13), "    entrer le nombre de point (<=98) ?20");
}

// Z is y': y'' = -Z from y'(0) = 1 is 1 - exp(-x), the equation typed in
// lower case and with blanks.
TEST_F(OdeCommandTest, SecondOrderReadsTheDerivativeAsZ) {
  Answers({"- z", "0", "2", "0", "1", "20", "10"});
  ASSERT_TRUE(Run(SolveSecondOrderCommand));
  ASSERT_EQ(App().PointCount, 11);
  for (int i = 1; i <= 11; ++i) EXPECT_NEAR(PointY(i), 1 - std::exp(-PointX(i)), 1e-9);
  EXPECT_EQ(App().OdeText2, "- z");
  EXPECT_EQ(Line(3), "    l'equation differentielle est Y''=-Z");
}

TEST_F(OdeCommandTest, EquationsThatDoNotCompileAreAskedAgainWithoutAMessage) {
  struct Case {
    const char* what;
    std::function<void()> command;
    const char* prompt;
    const char* equation;
  };
  const char* first = "    entrer l'equation differentielle : Y'=";
  const char* second = "    entrer l'equation differentielle ( avec Y'=Z ) : Y''= ";
  const Case cases[] = {
      {"coefficient letter in y'", SolveFirstOrderCommand, first, "A*Y"},
      {"coefficient letter in y''", SolveSecondOrderCommand, second, "Z+A"},
      {"other letter", SolveFirstOrderCommand, first, "X+T"},
      {"syntax", SolveSecondOrderCommand, second, "Y*/Z"},
      {"unknown name", SolveFirstOrderCommand, first, "FOO(X)"},
  };
  for (const Case& c : cases) {
    SetUp();
    App().OdeText1.clear();
    App().OdeText2.clear();
    pc.fe().ClearBells();
    Answers({c.equation});
    EXPECT_FALSE(Run(c.command)) << c.what;
    EXPECT_EQ(Line(10), std::string(c.prompt) + c.equation) << c.what;
    EXPECT_EQ(Line(3), "") << c.what;
    EXPECT_EQ(pc.fe().Bells(), 0) << c.what;
    // F's text and count are F's all along.
    EXPECT_EQ(App().FormulaText, "A*X+B") << c.what;
    EXPECT_EQ(App().CoefficientCount, 2) << c.what;
  }
  // An empty equation is asked again too.
  SetUp();
  App().OdeText2.clear();
  Answers({""});
  EXPECT_FALSE(Run(SolveSecondOrderCommand));
  EXPECT_EQ(Line(10), "    entrer l'equation differentielle ( avec Y'=Z ) : Y''=");
  EXPECT_EQ(Line(3), "");
}

}  // namespace
}  // namespace korvelan
