// The solving command on a headless PC: the graph question only with points,
// the method question, the Newton and bisection screens, the bounds error,
// the values kept between calculations and the answers to "another".

#include <string>
#include <string_view>

#include "CalcTestSupport.h"
#include "calc/SolveCommand.h"
#include "platform/Graph.h"

namespace korvelan {
namespace {

using calctest::CalcCommandTest;

constexpr std::string_view kDomainError = "Erreur de calcul : revoir le domaine de definition de F";
constexpr std::string_view kBoundsError = "Erreur de definition des bornes";
constexpr std::string_view kAnother = "Voulez vous un autre calcul ? O/N [N]";
const std::string kTitle = std::string(29, ' ') + "RESOLUTION DE FONCTION";
const std::string kDashes = std::string(29, ' ') + std::string(22, '-');

class SolveCommandTest : public CalcCommandTest {
 protected:
  void SetUp() override {
    CalcCommandTest::SetUp();
    SetFunction("A*X*X", {1});
  }
};

TEST_F(SolveCommandTest, WithoutPointsTheMethodIsAskedFirst) {
  EXPECT_FALSE(Run(SolveCommand, {}));
  EXPECT_EQ(Line(1), kTitle);
  EXPECT_EQ(Line(2), kDashes);
  EXPECT_EQ(Line(4), std::string(11, ' ') + "F(X)=A*X*X");
  EXPECT_EQ(Line(7), std::string(11, ' ') + "A=     1.000000");
  EXPECT_EQ(Line(10), "Methode de (N)ewton      (tangeantes)");
  EXPECT_EQ(Line(11), "Methode de (D)ichotomie  (intervalles)");
  EXPECT_EQ(Line(12), "");
  EXPECT_EQ(Line(13), "Donnez votre choix ? N/D (N)");
}

TEST_F(SolveCommandTest, WithPointsTheGraphIsOfferedFirst) {
  SetPoints();
  EXPECT_FALSE(Run(SolveCommand, {}));
  EXPECT_EQ(Line(1), kTitle);
  EXPECT_EQ(Line(2), kDashes);
  EXPECT_EQ(Line(4), "Voulez vous les résultats graphiques ? O/N (N)");
  EXPECT_EQ(Line(7), "");

  // Any answer but O goes on to the method question without the graph.
  for (const char* answer : {"N", "Enter", "x", "@right"}) {
    EXPECT_FALSE(Run(SolveCommand, {answer})) << answer;
    EXPECT_FALSE(graph().Active()) << answer;
    EXPECT_EQ(Line(4), std::string(11, ' ') + "F(X)=A*X*X") << answer;
    EXPECT_EQ(Line(13), "Donnez votre choix ? N/D (N)") << answer;
  }
}

TEST_F(SolveCommandTest, AnsweringOShowsTheGraphThenGoesOn) {
  SetPoints();
  for (const char* answer : {"o", "@left"}) {
    // The viewer waits at its menu.
    EXPECT_FALSE(Run(SolveCommand, {answer})) << answer;
    EXPECT_TRUE(graph().Active()) << answer;
    // Enter leaves the viewer; the method question follows on a clear screen.
    EXPECT_FALSE(Run(SolveCommand, {answer, "Enter"})) << answer;
    EXPECT_FALSE(graph().Active()) << answer;
    EXPECT_EQ(Line(1), kTitle) << answer;
    EXPECT_EQ(Line(4), std::string(11, ' ') + "F(X)=A*X*X") << answer;
    EXPECT_EQ(Line(13), "Donnez votre choix ? N/D (N)") << answer;
  }
}

TEST_F(SolveCommandTest, OnlyDChoosesTheBisection) {
  struct Case {
    const char* answer;
    bool bisection;
  };
  const Case cases[] = {{"D", true},      {"d", true},  {"@right", true}, {"N", false},
                        {"Enter", false}, {"x", false}, {"@left", false}};
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(SolveCommand, {c.answer})) << c.answer;
    EXPECT_EQ(Line(1), kTitle) << c.answer;
    EXPECT_EQ(Line(4), std::string(11, ' ') + "F(X)=A*X*X") << c.answer;
    if (c.bisection) {
      EXPECT_EQ(Line(10), "DICHOTOMIE : ENTRER La borne Inferieure :") << c.answer;
      EXPECT_EQ(Line(11), "") << c.answer;
    } else {
      EXPECT_EQ(Line(10), "") << c.answer;
      EXPECT_EQ(Line(11), "NEWTON : ENTRER La Valeur de Départ :") << c.answer;
    }
  }
}

TEST_F(SolveCommandTest, NewtonScreen) {
  ASSERT_TRUE(Run(SolveCommand, {"N", "3", "Enter", "4", "Enter", "Enter"}));
  EXPECT_EQ(Line(1), kTitle);
  EXPECT_EQ(Line(10), "");
  EXPECT_EQ(Line(11), "NEWTON : ENTRER La Valeur de Départ :3");
  EXPECT_EQ(Line(12), "ENTRER La Valeur de f(x) :4");
  // The waiting notice on line 15 is replaced by the whole result line.
  EXPECT_EQ(Line(15), "f(2) =4");
  EXPECT_EQ(Line(16), "");
  EXPECT_EQ(Line(17), kAnother);
}

TEST_F(SolveCommandTest, Calculations) {
  struct Case {
    const char* what;
    std::initializer_list<std::string_view> script;  // up to the answer to "another"
    std::string_view line12;
    std::string_view line15;
    int question_line;
  };
  const Case cases[] = {
      // Start 0: the derivative estimate is 0, replaced by 1e-6.
      {"Newton from 0", {"N", "Enter", "4", "Enter"}, "ENTRER La Valeur de f(x) :4", "f(2) =4", 17},
      {"Newton, negative root",
       {"N", "-1", "Enter", "2", "Enter"},
       "ENTRER La Valeur de f(x) :2",
       "f(-1.414214) =2",
       17},
      {"Newton without a root",
       {"N", "1", "Enter", "-1", "Enter"},
       "ENTRER La Valeur de f(x) :-1",
       kDomainError,
       17},
      // F(a) - Y is 0 at the first pass: the interval collapses onto 2.
      {"bisection, root at the lower bound",
       {"D", "2", "Enter", "6", "Enter", "4", "Enter"},
       "ENTRER La Valeur de f(x) :4",
       "f(2) =4",
       17},
      {"bisection, the same sign everywhere",
       {"D", "3", "Enter", "5", "Enter", "4", "Enter"},
       "ENTRER La Valeur de f(x) :4",
       kDomainError,
       17},
      // 20 passes leave an interval of 4 / 2^20: the middle is 1.4142132.
      {"bisection, square root of 2",
       {"D", "0", "Enter", "4", "Enter", "2", "Enter"},
       "ENTRER La Valeur de f(x) :2",
       "f(1.414213) =2",
       17},
      // No value of Y is asked.
      {"bounds in decreasing order", {"D", "5", "Enter", "3", "Enter"}, "", kBoundsError, 16},
      {"equal bounds", {"D", "Enter", "Enter"}, "", kBoundsError, 16},
  };
  for (const Case& c : cases) {
    Script(c.script);
    ASSERT_TRUE(Run(SolveCommand, {"Enter"})) << c.what;
    EXPECT_EQ(Line(12), c.line12) << c.what;
    EXPECT_EQ(Line(15), c.line15) << c.what;
    EXPECT_EQ(Line(c.question_line), kAnother) << c.what;
  }
}

TEST_F(SolveCommandTest, AFailedEvaluationGivesTheErrorLine) {
  SetFunction("LN(A*X)", {1});
  // Newton from 1 for LN(X) = -5 steps below 0 at once.
  ASSERT_TRUE(Run(SolveCommand, {"N", "1", "Enter", "-5", "Enter", "N"}));
  EXPECT_EQ(Line(15), kDomainError);
  // The interval [-1, 3] starts outside the domain.
  ASSERT_TRUE(Run(SolveCommand, {"D", "-1", "Enter", "3", "Enter", "0", "Enter", "N"}));
  EXPECT_EQ(Line(15), kDomainError);
}

TEST_F(SolveCommandTest, TheNextCalculationKeepsTheNarrowedInterval) {
  // The first bisection narrows [0, 4] around the root of X*X = 2; Enter at
  // both bounds reuses that narrow interval, where X*X = 3 has no root.
  ASSERT_TRUE(Run(SolveCommand, {"D", "0", "Enter", "4", "Enter", "2", "Enter", "O", "D", "Enter",
                                 "Enter", "3", "Enter", "N"}));
  EXPECT_EQ(Line(10), "DICHOTOMIE : ENTRER La borne Inferieure :");
  EXPECT_EQ(Line(11), "DICHOTOMIE : ENTRER La borne Superieure :");
  EXPECT_EQ(Line(15), kDomainError);
}

TEST_F(SolveCommandTest, TheNextCalculationKeepsNewtonsResultAndY) {
  // Newton from the last iterate 2 with Y = 4 kept: solved at once.
  ASSERT_TRUE(
      Run(SolveCommand, {"N", "3", "Enter", "4", "Enter", "o", "N", "Enter", "Enter", "Enter"}));
  EXPECT_EQ(Line(11), "NEWTON : ENTRER La Valeur de Départ :");
  EXPECT_EQ(Line(12), "ENTRER La Valeur de f(x) :");
  EXPECT_EQ(Line(15), "f(2) =4");
}

TEST_F(SolveCommandTest, OnlyOStartsAnotherCalculation) {
  struct Case {
    const char* answer;
    bool stops;
  };
  const Case cases[] = {{"O", false}, {"o", false}, {"@left", false}, {"Enter", true},
                        {"N", true},  {"x", true},  {"@right", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(Run(SolveCommand, {"N", "3", "Enter", "4", "Enter", c.answer}), c.stops) << c.answer;
    if (!c.stops) {
      EXPECT_EQ(Line(13), "Donnez votre choix ? N/D (N)") << c.answer;
    }
  }
}

TEST_F(SolveCommandTest, AnInvalidNumberAsksAgain) {
  ASSERT_TRUE(Run(SolveCommand, {"D", "1,5", "Enter", "1", "Enter", "5.", "Enter", "3", "Enter",
                                 "x", "Enter", "4", "Enter", "Enter"}));
  EXPECT_EQ(Line(10), "DICHOTOMIE : ENTRER La borne Inferieure :1");
  EXPECT_EQ(Line(11), "DICHOTOMIE : ENTRER La borne Superieure :3");
  EXPECT_EQ(Line(12), "ENTRER La Valeur de f(x) :4");
  EXPECT_EQ(Line(15), "f(2) =4");
}

}  // namespace
}  // namespace korvelan
