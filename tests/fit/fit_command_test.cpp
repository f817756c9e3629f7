// The fit command on a headless PC, with F given by hand-written models: the
// verdicts, the doubtful question, the fatal screen, the state file and what
// is written back to the working state.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FitTestSupport.h"
#include "fit/FitCommand.h"
#include "fit/FitMessages.h"
#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "platform/Real6.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "state/StateRecord.h"
#include "ui/Input.h"

namespace korvelan {
namespace {

using fittest::LambdaModel;

// The model gets its coefficients from index 0, so c[0] is A and c[1] is B, while
// App().Coefficients starts at 1. It leaves the error number alone, so a fit that uses it can fail
// on the points or the arithmetic but not on an evaluation.
const LambdaModel kLine([](double x, const double* c, int16_t&) { return c[0] * x + c[1]; });

// Gauss-Newton on a cube root overshoots by a factor -2 at every pass: the
// distance never settles and 20 passes end doubtful.
const LambdaModel kCubeRoot([](double, const double* c, int16_t&) {
  // With ordinates of 1 and d = A - 1, the residual is -cbrt(d) and the slope cbrt(d) / (3d), so
  // the correction is -3d and d becomes -2d: from A = 1.001, d runs about 0.001, -0.002, 0.004.
  // The abscissa plays no part.
  return 1 + std::cbrt(c[0] - 1);
});

// Fixture for whole runs of the command: a test prepares App(), queues the input, calls Fit, then
// reads the screen, App() or the state file. Input has to be queued before Fit, because the
// command reads it while it runs and nothing can be added in between.
class FitCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // App() is shared by the whole program, so it is reset before the values below are put in.
    ResetProgramState();
    App().FormulaText = "A*X+B";
    App().CoefficientsMissing = 0;
    App().PointsMissing = 0;
    SetCoefficients({1, 1});
    // The start A = 1, B = 1 has B right and A off by 1, and the points lie exactly on a line, so
    // a correct fit brings the distance down to rounding.
    SetPoints({1, 2, 3, 4}, {3, 5, 7, 9});  // 2x + 1
  }
  // Coefficients are stored from index 1. Slots above the new count keep their old contents:
  // {1.001} after {1, 1} leaves B at 1, outside the count.
  void SetCoefficients(std::vector<double> values) {
    App().CoefficientCount = static_cast<int16_t>(values.size());
    for (size_t k = 0; k < values.size(); ++k) App().Coefficients[k + 1] = values[k];
  }
  // The count comes from xs alone, so ys must be at least as long. Points are stored from index 1
  // as well.
  void SetPoints(std::vector<double> xs, std::vector<double> ys) {
    App().PointCount = static_cast<int16_t>(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
      App().PointX[i + 1] = xs[i];
      App().PointY[i + 1] = ys[i];
    }
  }
  // Runs the command; true when it returned by itself.
  bool Fit(const FitModel& model, int16_t method) {
    // A false result means the queued input ran out while the command was still waiting, as
    // WaitsForAKeyOrAClick shows.
    return RunScript([&] { FitCommandWith(model, method); });
  }
  std::string Line(int row) { return ScreenLine(textScreen(), row); }
  // Reads the fit state from the file written by the command, not from App(). A wrong size is
  // recorded as a failure and then gives -99, which no test expects; ASSERT_EQ cannot be used here
  // because the function returns a value.
  int16_t FitStateOnDisk() {
    std::ifstream in(pc.HostFile("FONC-DE.F"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration; {} is the end-of-stream iterator.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.size(), kStateRecordSize);
    if (bytes.size() != kStateRecordSize) return -99;
    return GetInt16(bytes, state_offset::kFitState);
  }
  // GoogleTest builds a new fixture for each test, so the PC and its recorded tones start afresh
  // for each one, but are shared by the loop passes inside a test.
  HeadlessPc pc;
};

TEST_F(FitCommandTest, CorrectFitIsWrittenBackAndShown) {
  for (int16_t method : {kLeastSquaresMethod, kLevenbergMarquardtMethod}) {
    // The previous method wrote its result back, so without this the second one would start at the
    // solution.
    SetCoefficients({1, 1});
    // A value the fit cannot end on: finding it near 0 afterwards proves that the distance was
    // written back.
    App().FitDistance = 0.75;
    pc.fe().Key("Enter");
    ASSERT_TRUE(Fit(kLine, method)) << method;
    EXPECT_EQ(App().FitState, 0);
    EXPECT_NEAR(App().Coefficients[1], 2, 1e-6) << method;
    EXPECT_NEAR(App().Coefficients[2], 1, 1e-6) << method;
    EXPECT_NEAR(App().FitDistance, 0, 1e-6) << method;
    EXPECT_EQ(Line(1), "AJUSTEMENT REALISE CORRECTEMENT");
    EXPECT_EQ(Line(2), "");
    EXPECT_EQ(Line(3), "F(x)=A*X+B");
    EXPECT_EQ(Line(6), "A=     2.000000     AJUSTE");
    EXPECT_EQ(Line(7), "B=     1.000000     AJUSTE");
    EXPECT_EQ(Line(8), "");
    // The distance is a rounding residue whose digits are not fixed, so just the start of the line
    // is compared.
    EXPECT_EQ(Line(9).rfind("La distance Euclidienne est :", 0), 0u) << Line(9);
    EXPECT_EQ(Line(10), "Taper une touche");
    EXPECT_TRUE(pc.fe().Tones().empty()) << "tones only after /s";
  }
}

// App() ends at 0 or 2, yet the file holds 1 in both cases: it is written while the fit is still
// marked 1, and the verdict does not reach it.
TEST_F(FitCommandTest, TheStateFileOfTheFitCarriesFitState1) {
  struct Case {
    const char* what;
    const FitModel* model;
    const char* keys;
    int16_t fit_state_after;
  };
  // Fails at the first point evaluated, before any correction can be made.
  const LambdaModel failing([](double, const double*, int16_t& error) {
    error = 4;
    return 0;
  });
  const Case cases[] = {
      {"correct", &kLine, "Enter", 0},
      {"fatal", &failing, "Enter", 2},
  };
  for (const Case& c : cases) {
    // Starting from 0, the 1 found on disk has to come from the command itself.
    App().FitState = 0;
    pc.fe().Key(c.keys);
    ASSERT_TRUE(Fit(*c.model, kLeastSquaresMethod)) << c.what;
    EXPECT_EQ(App().FitState, c.fit_state_after) << c.what;
    EXPECT_EQ(App().ReservedFlag, 1) << c.what;
    EXPECT_EQ(FitStateOnDisk(), 1) << c.what;
  }
}

TEST_F(FitCommandTest, NoAdjustedCoefficientMeasuresTheCurrentOnes) {
  // The flags use the same numbering from 1 as the coefficients: 1 is A, 2 is B.
  App().CoefficientFixed[1] = 1;
  App().CoefficientFixed[2] = 1;
  for (int16_t method : {kLeastSquaresMethod, kLevenbergMarquardtMethod}) {
    SetCoefficients({1, 1});  // F = x + 1 against 2x + 1
    pc.fe().Key("Enter");
    ASSERT_TRUE(Fit(kLine, method)) << method;
    EXPECT_EQ(Line(1), "AJUSTEMENT REALISE CORRECTEMENT") << method;
    // Compared exactly, since a fixed coefficient must come back untouched rather than recomputed.
    EXPECT_EQ(App().Coefficients[1], 1) << method;
    EXPECT_EQ(App().Coefficients[2], 1) << method;
    EXPECT_EQ(App().FitState, 0) << method;
    // The residuals are x itself, 1 to 4, so the distance is sqrt(30 / 164) = 0.427699, the figure
    // shown on the screen.
    const double expected = std::sqrt((1.0 + 4 + 9 + 16) / (9 + 25 + 49 + 81));
    EXPECT_NEAR(App().FitDistance, expected, 1e-15) << method;
    EXPECT_EQ(Line(6), "A=     1.000000     -FIXE-") << method;
    EXPECT_EQ(Line(9), "La distance Euclidienne est :0.427699") << method;
  }
}

// Just N, n and the right button refuse the fit; the other answers tried, even an unrelated
// letter, keep it. A refusal ends with FitState 2, as a fatal error does, and with the start value
// back in place.
TEST_F(FitCommandTest, DoubtfulFitIsKeptUnlessTheAnswerIsN) {
  struct Case {
    const char* what;
    std::function<void(HeadlessFrontend&)> answer;
    bool kept;
  };
  const Case cases[] = {
      {"Enter", [](HeadlessFrontend& fe) { fe.Key("Enter"); }, true},
      {"O", [](HeadlessFrontend& fe) { fe.Type("O"); }, true},
      {"o", [](HeadlessFrontend& fe) { fe.Type("o"); }, true},
      {"x", [](HeadlessFrontend& fe) { fe.Type("x"); }, true},
      {"left click", [](HeadlessFrontend& fe) { fe.ClickCell(10, 10, 1); }, true},
      {"N", [](HeadlessFrontend& fe) { fe.Type("N"); }, false},
      {"n", [](HeadlessFrontend& fe) { fe.Type("n"); }, false},
      {"right click", [](HeadlessFrontend& fe) { fe.ClickCell(10, 10, 2); }, false},
  };
  // The mouse has to be present before DetectMouse looks for it, or the two click answers could
  // not be given.
  pc.fe().SetMousePresent(true);
  DetectMouse();
  // Both ordinates are 1, so the solution is A = 1, the very point around which the cube root
  // overshoots.
  SetPoints({1, 2}, {1, 1});
  for (const Case& c : cases) {
    App().FormulaText = "1+CBRT(A-1)";
    // A kept fit has overwritten A, so the start is restored for each answer.
    SetCoefficients({1.001});
    c.answer(pc.fe());
    ASSERT_TRUE(Fit(kCubeRoot, kLeastSquaresMethod)) << c.what;
    EXPECT_EQ(Line(1), "AJUSTEMENT REALISE MAIS DOUTEUX") << c.what;
    // One coefficient takes one row, so the distance stands on row 8 here, against row 9 in the
    // tests with two coefficients.
    EXPECT_EQ(Line(8).rfind("La distance Euclidienne est :", 0), 0u) << c.what;
    EXPECT_EQ(Line(9), "Voulez vous conserver cet ajustement douteux ? O/N [O]") << c.what;
    EXPECT_EQ(Line(10), "") << c.what << ": no \"Taper une touche\" after an answer";
    EXPECT_EQ(App().FitState, c.kept ? 0 : 2) << c.what;
    // After the overshoots A is far from its start, so a plain inequality is enough to tell kept
    // from refused.
    if (c.kept)
      EXPECT_NE(App().Coefficients[1], 1.001) << c.what;
    else
      EXPECT_EQ(App().Coefficients[1], 1.001) << c.what;
  }
}

TEST_F(FitCommandTest, FatalErrorLeavesTheCoefficientsButNotTheDistance) {
  struct Case {
    const char* what;
    LambdaModel model;
    std::vector<double> ys;
    int16_t method;
    std::string code_line, message_line;
  };
  // The message follows the number alone: the first model gives 13 without any square root. In the
  // second, A and B have the same derivative x, so the normal matrix is 30, 30 / 30, 30 and its
  // second pivot is 30 - 30 = 0. In the last, 5e18 is an ordinary double, so status 21 comes from
  // the engine's own bound on magnitudes and not from the range of the type.
  const Case cases[] = {
      {"evaluator error",
       LambdaModel([](double x, const double* c, int16_t& error) {
         // With abscissas 1 to 4 just the last point fails, after three points have been evaluated
         // normally.
         if (x > 3) error = 13;
         return c[0] * x + c[1];
       }),
       {3, 5, 7, 9},
       kLeastSquaresMethod,
       "ERREUR FATALE DE CALCUL de code :13",
       "Erreur de calcul dans SQRT"},
      {"zero pivot",
       LambdaModel([](double x, const double* c, int16_t&) { return (c[0] + c[1]) * x; }),
       {3, 5, 7, 9},
       kLeastSquaresMethod,
       "ERREUR FATALE DE CALCUL de code :2",
       "Erreur de resolution systeme"},
      {"zero ordinates",
       kLine,
       {0, 0, 0, 0},
       kLevenbergMarquardtMethod,
       "ERREUR FATALE DE CALCUL de code :22",
       "Toutes les ordonnees sont nulles : distance relative indefinie"},
      {"overflow",
       LambdaModel([](double, const double*, int16_t&) { return 5e18; }),
       {3, 5, 7, 9},
       kLevenbergMarquardtMethod,
       "ERREUR FATALE DE CALCUL de code :21",
       "Depassement Capacite Calcul"},
  };
  for (const Case& c : cases) {
    // The points are set again for each case because one of them replaces the ordinates by zeros.
    SetPoints({1, 2, 3, 4}, c.ys);
    SetCoefficients({1, 1});
    App().FitDistance = 0.75;
    pc.fe().Key("Enter");
    ASSERT_TRUE(Fit(c.model, c.method)) << c.what;
    EXPECT_EQ(Line(1), c.code_line) << c.what;
    EXPECT_EQ(Line(2), c.message_line) << c.what;
    EXPECT_EQ(Line(3), "IL FAUT VERIFIER LA TABLE DE POINT") << c.what;
    EXPECT_EQ(Line(4), "OU MODIFIER LES COEFFICIENTS") << c.what;
    EXPECT_EQ(Line(5), "") << c.what;
    EXPECT_EQ(Line(6), "Taper une touche") << c.what;
    EXPECT_EQ(App().FitState, 2) << c.what;
    EXPECT_EQ(App().Coefficients[1], 1) << c.what;
    EXPECT_EQ(App().Coefficients[2], 1) << c.what;
    // The distance is overwritten even by a failed fit, unlike the coefficients, and what is
    // written must be finite.
    EXPECT_NE(App().FitDistance, 0.75) << c.what;
    EXPECT_TRUE(std::isfinite(App().FitDistance)) << c.what;
  }
}

TEST_F(FitCommandTest, CompletionTonesOnlyWithBeepAfterCalc) {
  for (bool beep : {false, true}) {
    App().BeepAfterCalc = beep;
    // Tones accumulate over the loop, so those of this run are the ones recorded after this count.
    const size_t before = pc.fe().Tones().size();
    pc.fe().Key("Enter");
    ASSERT_TRUE(Fit(kLine, kLeastSquaresMethod));
    std::vector<int> heard;
    for (size_t i = before; i < pc.fe().Tones().size(); ++i) heard.push_back(pc.fe().Tones()[i].hz);
    if (beep)
      EXPECT_EQ(heard, (std::vector<int>{440, 554, 659}));
    else
      EXPECT_TRUE(heard.empty());
  }
}

TEST_F(FitCommandTest, WaitsForAKeyOrAClick) {
  // Without input the command keeps waiting on its last screen.
  EXPECT_FALSE(Fit(kLine, kLeastSquaresMethod));
  // The run was stopped while waiting, so the screen still shows its prompt.
  EXPECT_EQ(Line(10), "Taper une touche");
  pc.fe().SetMousePresent(true);
  DetectMouse();
  // Button 2 refuses a doubtful fit, but at this prompt it simply ends the wait.
  pc.fe().ClickCell(1, 1, 2);
  EXPECT_TRUE(Fit(kLine, kLeastSquaresMethod));
}

TEST_F(FitCommandTest, FullFitOfTheCompiledFormula) {
  // F typed by the user, compiled as the formula entry does, then both
  // methods from the menu's start values (every new coefficient is 1).
  for (int16_t method : {kLeastSquaresMethod, kLevenbergMarquardtMethod}) {
    // Typed in lower case with spaces; the results screen must show it as A*EXP(B*X). It is set
    // again for each method so that both start from the typed text.
    App().FormulaText = "a * exp(b*x)";
    int16_t error = -1;
    CompileFunction(App().FormulaText, App().CoefficientCount, error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(App().CoefficientCount, 2);
    SetCoefficients({1, 0.1});
    std::vector<double> xs, ys;
    // Eight points without noise on 2*exp(0.3x), x from 0 to 3.5, so A = 2 and B = 0.3 fit them to
    // rounding.
    for (int i = 0; i < 8; ++i) {
      xs.push_back(0.5 * i);
      ys.push_back(2 * std::exp(0.3 * 0.5 * i));
    }
    SetPoints(xs, ys);
    App().FitState = 1;
    pc.fe().Key("Enter");
    // FitCommand is given no model, unlike FitCommandWith: it works on the formula compiled above,
    // so the compilation has to come first.
    ASSERT_TRUE(RunScript([&] { FitCommand(method); })) << method;
    EXPECT_EQ(Line(1), "AJUSTEMENT REALISE CORRECTEMENT") << method;
    EXPECT_EQ(Line(3), "F(x)=A*EXP(B*X)") << method;
    EXPECT_EQ(Line(6), "A=     2.000000     AJUSTE") << method;
    EXPECT_EQ(Line(7), "B=     0.300000     AJUSTE") << method;
    EXPECT_EQ(Line(9).rfind("La distance Euclidienne est :", 0), 0u) << Line(9);
    EXPECT_LT(App().FitDistance, 1e-6) << method;
    EXPECT_EQ(App().FitState, 0) << method;
    EXPECT_NEAR(App().Coefficients[1], 2, 1e-6) << method;
    EXPECT_NEAR(App().Coefficients[2], 0.3, 1e-7) << method;
  }
}

TEST(FitStatusText, OwnStatusesThenTheEvaluatorMessages) {
  struct Case {
    FitStatus status;
    std::string text;
  };
  const Case cases[] = {
      {EngineStatus(2), "Erreur de resolution systeme"},
      {EngineStatus(21), "Depassement Capacite Calcul"},
      {EngineStatus(22), "Toutes les ordonnees sont nulles : distance relative indefinie"},
      {EngineStatus(87), ""},
      {EvaluationStatus(13), "Erreur de calcul dans SQRT"},
  };
  for (const Case& c : cases) EXPECT_EQ(FitStatusText(c.status), c.text) << c.status.number;
}

}  // namespace
}  // namespace korvelan
