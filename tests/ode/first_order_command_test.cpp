// The first-order command on a headless PC: its screens, the point table it
// fills, the first question, the equations and inputs asked again, the end
// of the table at a failed evaluation and F compiled again afterwards.

#include "ode/FirstOrderCommand.h"

#include <cmath>
#include <string>

#include "OdeTestSupport.h"

namespace korvelan {
namespace {

using odetest::OdeCommandTest;

TEST_F(OdeCommandTest, FirstOrderExponentialFillsThePointTable) {
  Answers({"y", "0", "1", "1", "10", "10"});
  ASSERT_TRUE(Run(SolveFirstOrderCommand));
  const AppState& app = App();
  ASSERT_EQ(app.PointCount, 11);
  EXPECT_EQ(PointX(1), 0);
  EXPECT_EQ(PointY(1), 1);
  for (int i = 2; i <= 11; ++i) {
    EXPECT_NEAR(PointX(i), (i - 1) / 10.0, 1e-12);
    EXPECT_NEAR(PointY(i), std::exp(PointX(i)), 1e-9);
  }
  EXPECT_NEAR(PointY(11), std::exp(1.0), 1e-9);
  EXPECT_EQ(app.PointsMissing, 0);
  EXPECT_EQ(app.FitState, 1);
  EXPECT_EQ(app.ReservedFlag, 1);
  EXPECT_EQ(app.OdeText1, "y");  // as typed, for the next time
  ExpectFunctionBack();
  EXPECT_EQ(pc.fe().Bells(), 0);

  EXPECT_EQ(Line(3), "    l'equation differentielle est Y'=Y");
  EXPECT_EQ(Line(5), "    Entrer X0 ?0");
  EXPECT_EQ(Line(6), "    Entrer X1 ?1");
  EXPECT_EQ(Line(7), "    entrer la valeur initiale Y0 ?1");
  EXPECT_EQ(Line(9), "    entrer la FINESSE < 500 : FI ?10");
  EXPECT_EQ(Line(11), "    entrer le nombre de point (<=98 ?10");
}

TEST_F(OdeCommandTest, FirstOrderScreensOfTheQuestionAndTheEquation) {
  App().OdeText1 = "x*y";
  pc.fe().Type("o");
  EXPECT_FALSE(Run(SolveFirstOrderCommand));
  EXPECT_EQ(Line(10), "    entrer l'equation differentielle : Y'=x*y");
  for (int row : {1, 3, 9, 11}) EXPECT_EQ(Line(row), "") << "row " << row;

  pc.fe().Type("N");
  EXPECT_TRUE(Run(SolveFirstOrderCommand));
  EXPECT_EQ(Line(1), "Vous allez effacer l'ancien calcul : confirmez vous : [N]");
}

// Only O or o goes on; every other key leaves the point table and F alone.
TEST_F(OdeCommandTest, AnyKeyButOKeepsTheOldPoints) {
  for (const char* key : {"N", "n", "x", "Enter", "Esc", "F3"}) {
    if (std::string(key).size() == 1)
      pc.fe().Type(key);
    else
      pc.fe().Key(key);
    // Going on would wait for the equation, which the script does not give.
    EXPECT_TRUE(Run(SolveFirstOrderCommand)) << key;
    ExpectUserPoints();
    EXPECT_EQ(App().FitState, 0) << key;
    EXPECT_EQ(App().ReservedFlag, 0) << key;
    ExpectFunctionBack();
  }
}

// A*Y uses a coefficient letter (error 99): the equation is asked again in
// place, from the text typed, without a message.
TEST_F(OdeCommandTest, FirstOrderEquationWithAForbiddenLetterIsAskedAgain) {
  Answers({"A*Y"});
  EXPECT_FALSE(Run(SolveFirstOrderCommand));
  EXPECT_EQ(Line(10), "    entrer l'equation differentielle : Y'=A*Y");
  EXPECT_EQ(Line(3), "");
  EXPECT_EQ(pc.fe().Bells(), 0);

  // In one run: overwriting the A gives Y*Y, which compiles; y' = y^2 from
  // y(0) = 1 is 1 / (1 - x).
  App().OdeText1.clear();
  Answers({"A*Y"});
  pc.fe().Type("Y").Key("Enter");
  for (const char* a : {"0", "0.5", "1", "20", "5"}) pc.fe().Type(a).Key("Enter");
  ASSERT_TRUE(Run(SolveFirstOrderCommand));
  EXPECT_EQ(App().OdeText1, "Y*Y");
  ASSERT_EQ(App().PointCount, 6);
  EXPECT_NEAR(PointY(6), 2, 1e-7);
  ExpectFunctionBack();
}

TEST_F(OdeCommandTest, FirstOrderEndsTheTableAtADivisionByZero) {
  Answers({"1/X", "-2", "1", "0", "1", "3"});
  ASSERT_TRUE(Run(SolveFirstOrderCommand));
  ASSERT_EQ(App().PointCount, 2);
  EXPECT_EQ(PointX(1), -2);
  EXPECT_EQ(PointX(2), -1);
  EXPECT_NEAR(PointY(2), std::log(0.5), 1e-2);
  EXPECT_EQ(App().PointsMissing, 0);
  ExpectFunctionBack();
}

// X1 not above X0, a text that is no number, a negative fineness and a
// number of intervals outside 2..98 (or none) are asked again; an empty
// fineness is 1 and 0 is taken as 1. y' = X is then exact.
TEST_F(OdeCommandTest, FirstOrderInputsAskedAgainUntilValid) {
  Answers({"X", "", "-1", "", "2", "abc", "0", "-5", "0", "99", "1", "", "2"});
  ASSERT_TRUE(Run(SolveFirstOrderCommand));
  ASSERT_EQ(App().PointCount, 3);
  const double want[3][2] = {{0, 0}, {1, 0.5}, {2, 2}};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(PointX(i), want[i - 1][0], 1e-12);
    EXPECT_NEAR(PointY(i), want[i - 1][1], 1e-12);
  }
  EXPECT_EQ(Line(9), "    entrer la FINESSE < 500 : FI ?0");
  EXPECT_EQ(Line(11), "    entrer le nombre de point (<=98 ?2");
}

// Without F the text stays empty and F's coefficient count is not the
// equation's.
TEST_F(OdeCommandTest, FirstOrderWithoutFLeavesItsTextAndCount) {
  AppState& app = App();
  app.FormulaText.clear();
  app.FunctionMissing = 1;
  app.CoefficientsMissing = 1;
  app.CoefficientCount = 3;
  Answers({"X", "0", "2", "0", "1", "2"});
  ASSERT_TRUE(Run(SolveFirstOrderCommand));
  EXPECT_EQ(app.PointCount, 3);
  EXPECT_EQ(app.FormulaText, "");
  EXPECT_EQ(app.CoefficientCount, 3);
  EXPECT_EQ(app.FunctionMissing, 1);
}

}  // namespace
}  // namespace korvelan
