// The n-th order command on a headless PC: the same points as the second
// order for y'' = -y, the derivative chosen for the table, the order
// question, the initial values of higher orders, a letter without a value,
// and a key that stops a long integration.

#include "ode/NthOrderCommand.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "OdeTestSupport.h"
#include "ode/SecondOrderCommand.h"

namespace korvelan {
namespace {

using odetest::OdeCommandTest;

TEST_F(OdeCommandTest, NthOrderTwoGivesTheSecondOrderPointsAndItsDerivative) {
  Answers({"-Y", "0", "3.14159", "0", "1", "10", "20"});
  ASSERT_TRUE(Run(SolveSecondOrderCommand));
  ASSERT_EQ(App().PointCount, 21);
  std::array<double, 22> second_y{};
  for (int i = 1; i <= 21; ++i) second_y[static_cast<size_t>(i)] = PointY(i);

  Answers({"2", "-a", "0", "3.14159", "0", "1", "10", "20", "1"});
  ASSERT_TRUE(Run(SolveNthOrderCommand));
  const AppState& app = App();
  ASSERT_EQ(app.PointCount, 21);
  for (int i = 1; i <= 21; ++i) EXPECT_EQ(PointY(i), second_y[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(app.OdeOrder, 2);
  EXPECT_EQ(app.OdeTextN, "-a");
  EXPECT_EQ(app.FitState, 1);
  EXPECT_EQ(app.PointsMissing, 0);
  ExpectFunctionBack();
  EXPECT_EQ(Line(3), "    l'equation differentielle est Y(2) =-A");
  EXPECT_EQ(Line(7), "    entrer la valeur initiale Y0 ?0");
  EXPECT_EQ(Line(8), "    entrer la valeur initiale Y'(0) ?1");
  EXPECT_EQ(Line(11), "    entrer la FINESSE < 500 : FI ?10");
  EXPECT_EQ(Line(13), "    entrer le nombre de point (n <=98) ?20");
  EXPECT_EQ(Line(15), "    selectionner l' ordre visualise Y(nn-1) (nn=< 2) [nn=1]1");

  // nn = 2 keeps y', close to cos x; nn above the order or negative is asked
  // again. Nothing typed keeps the order and the equation.
  Answers({"", "", "0", "3.14159", "0", "1", "10", "20", "3", "-1", "2"});
  ASSERT_TRUE(Run(SolveNthOrderCommand));
  ASSERT_EQ(app.PointCount, 21);
  EXPECT_EQ(PointY(1), 1);
  for (int i = 1; i <= 21; ++i) EXPECT_NEAR(PointY(i), std::cos(PointX(i)), 1e-7) << i;
  EXPECT_EQ(app.OdeTextN, "-a");
  ExpectFunctionBack();
}

TEST_F(OdeCommandTest, NthOrderThirdDerivativeZeroGivesTheQuadratic) {
  Answers({"3", "0", "0", "2", "1", "2", "2", "", "4", ""});
  ASSERT_TRUE(Run(SolveNthOrderCommand));
  ASSERT_EQ(App().PointCount, 5);
  for (int i = 1; i <= 5; ++i) {
    const double x = PointX(i);
    EXPECT_NEAR(x, (i - 1) * 0.5, 1e-12);
    EXPECT_NEAR(PointY(i), 1 + 2 * x + x * x, 1e-11);
  }
  EXPECT_EQ(Line(9), "    entrer la valeur initiale Y(2) (0) ?2");
}

// y(5) = 0 from y(k)(0) = k + 1: y = 1 + 2x + 3x^2/2 + 4x^3/6 + 5x^4/24,
// which the scheme follows exactly. The prompts of y(3) and y(4) share rows
// 10 and 11 with what follows.
TEST_F(OdeCommandTest, NthOrderFiveTakesEveryInitialValue) {
  Answers({"5", "0", "0", "1", "1", "2", "3", "4", "5", "2", "4", "1"});
  ASSERT_TRUE(Run(SolveNthOrderCommand));
  ASSERT_EQ(App().PointCount, 5);
  for (int i = 1; i <= 5; ++i) {
    const double x = PointX(i);
    const double y = 1 + 2 * x + 3 * x * x / 2 + 4 * x * x * x / 6 + 5 * x * x * x * x / 24;
    EXPECT_NEAR(PointY(i), y, 1e-11) << "x = " << x;
  }
  EXPECT_EQ(Line(9), "    entrer la valeur initiale Y(2) (0) ?3");
  EXPECT_EQ(Line(10), "    entrer la valeur initiale Y(3) (0) ?4");
  EXPECT_EQ(Line(11), "    entrer la FINESSE < 500 : FI ?2");
}

TEST_F(OdeCommandTest, NthOrderScreensOfTheOrderAndTheEquation) {
  App().OdeOrder = 3;
  App().OdeTextN = "c+x";
  pc.fe().Type("O");
  EXPECT_FALSE(Run(SolveNthOrderCommand));
  EXPECT_EQ(Line(3), "    l'equation differentielle est Y(3) =c+x");
  EXPECT_EQ(Line(5), "    Entrer l'Ordre n ? (rien = même ordre : 3 ) :");

  // An empty equation keeps the order too; a syntax error is asked again,
  // from the text typed.
  App().OdeTextN.clear();
  Answers({"", "A+*B"});
  EXPECT_FALSE(Run(SolveNthOrderCommand));
  EXPECT_EQ(Line(10), "    ( avec Y=A : Y'=B : Y''=C : Y(3)=D ... ect)");
  EXPECT_EQ(Line(11), "    entrer l'equation differentielle  : Y( 3) =");
  EXPECT_EQ(Line(12), "A+*B");
  EXPECT_EQ(Line(3), "");
  EXPECT_EQ(pc.fe().Bells(), 0);
  EXPECT_EQ(App().FormulaText, "A*X+B");
}

TEST_F(OdeCommandTest, NthOrderQuestionOfTheOrder) {
  struct Case {
    const char* what;
    int16_t order;
    const char* equation;
    std::initializer_list<std::string_view> answers;
    int16_t chosen;  // 0: the order is still asked
    const char* equation_after;
  };
  const Case cases[] = {
      {"nothing typed keeps the order", 3, "C+X", {""}, 3, "C+X"},
      {"0 keeps the order", 3, "C+X", {"0"}, 3, "C+X"},
      {"the same order", 3, "C+X", {"3"}, 3, "C+X"},
      {"a new order empties the equation", 3, "C+X", {"4"}, 4, ""},
      {"8 and 1 are refused", 3, "C+X", {"8", "1", "2"}, 2, ""},
      {"7 is accepted", 2, "A", {"7"}, 7, ""},
      {"no order yet", 0, "", {""}, 0, ""},
      {"no order yet, then 2", 0, "", {"", "2"}, 2, ""},
      {"a single blank equation", 3, " ", {""}, 0, " "},
      {"a single blank equation, then 3", 3, " ", {"", "0", "3"}, 3, " "},
      {"not a number", 3, "C", {"abc"}, 0, "C"},
  };
  for (const Case& c : cases) {
    SetUp();
    App().OdeOrder = c.order;
    App().OdeTextN = c.equation;
    Answers(c.answers);
    EXPECT_FALSE(Run(SolveNthOrderCommand)) << c.what;
    if (c.chosen == 0) {
      EXPECT_EQ(App().OdeOrder, c.order) << c.what;
      EXPECT_EQ(Line(5).substr(0, 27), "    Entrer l'Ordre n ? (rie") << c.what;
      EXPECT_EQ(Line(11), "") << c.what;
    } else {
      EXPECT_EQ(App().OdeOrder, c.chosen) << c.what;
      EXPECT_EQ(Line(11),
                "    entrer l'equation differentielle  : Y( " + std::to_string(c.chosen) + ") =")
          << c.what;
    }
    EXPECT_EQ(App().OdeTextN, c.equation_after) << c.what;
  }
}

// G has no value (evaluation error 3): the table holds the start point only,
// y(nn-1) at X0.
TEST_F(OdeCommandTest, NthOrderLetterWithoutAValueKeepsOnlyTheStartPoint) {
  Answers({"2", "G", "1", "2", "5", "6", "", "10", "2"});
  ASSERT_TRUE(Run(SolveNthOrderCommand));
  ASSERT_EQ(App().PointCount, 1);
  EXPECT_EQ(PointX(1), 1);
  EXPECT_EQ(PointY(1), 6);
  EXPECT_EQ(App().PointsMissing, 0);
  ExpectFunctionBack();
}

TEST_F(OdeCommandTest, NthOrderKeyStopsALongIntegration) {
  Answers({"2", "-A", "0", "10", "0", "1", "499", "98", ""});
  pc.fe().Type("x");
  ASSERT_TRUE(Run(SolveNthOrderCommand));
  const int count = App().PointCount;
  EXPECT_GE(count, 1);
  EXPECT_LT(count, 99);
  EXPECT_TRUE(pc.fe().ScriptEmpty());
  for (int i = 1; i <= count; ++i) {
    EXPECT_NEAR(PointX(i), (i - 1) * 10.0 / 98, 1e-11);
    EXPECT_NEAR(PointY(i), std::sin(PointX(i)), 1e-9);
  }
  ExpectFunctionBack();
}

}  // namespace
}  // namespace korvelan
