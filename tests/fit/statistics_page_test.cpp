// The statistics page of the fit command on a headless PC: F2 on the result
// screen and at the doubtful question shows it, a key gives the screen back
// exactly as it was, and every other key does what it did before; the lines
// of the page for the cases that fill it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FitTestSupport.h"
#include "fit/FitCommand.h"
#include "fit/StatisticsPage.h"
#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "platform/TextScreen.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

// What the screen holds while the command waits.
struct Snapshot {
  std::array<uint8_t, TextScreen::kBytes> cells{};
  int row = 0, column = 0;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
  return {textScreen().Memory(), textScreen().CursorRow(), textScreen().CursorColumn()};
}

class StatisticsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    App().CoefficientsMissing = 0;
    App().PointsMissing = 0;
  }
  // The reference exponential: x 1..8, fitted from A = 1, B = 0.1.
  void ExponentialFit() {
    App().FormulaText = "A*EXP(B*X)";
    int16_t error = -1;
    CompileFunction(App().FormulaText, App().CoefficientCount, error);
    ASSERT_EQ(error, 0);
    App().Coefficients[1] = 1;
    App().Coefficients[2] = 0.1;
    const double ys[] = {2.70, 3.62, 4.93, 6.62, 8.99, 12.07, 16.35, 22.01};
    App().PointCount = 8;
    for (int i = 1; i <= 8; ++i) {
      App().PointX[i] = i;
      App().PointY[i] = ys[i - 1];
    }
  }
  // Runs the command with these keys; true when it returned by itself.
  bool Run(std::vector<const char*> keys, const std::function<void()>& command) {
    for (const char* k : keys) {
      if (std::string(k).size() == 1)
        pc.fe().Type(k);
      else
        pc.fe().Key(k);
    }
    return RunScript(command);
  }
  std::string Line(int row) { return ScreenLine(textScreen(), row); }
  HeadlessPc pc;
};

TEST_F(StatisticsPageTest, F2OnTheResultScreen) {
  const auto fit = [] { FitCommand(kLevenbergMarquardtMethod); };
  ExponentialFit();
  ASSERT_FALSE(Run({}, fit));
  const Snapshot waiting = Take();
  EXPECT_EQ(Line(1), "AJUSTEMENT REALISE CORRECTEMENT");
  EXPECT_EQ(Line(10), "Taper une touche");
  EXPECT_EQ(Line(11), "");
  EXPECT_EQ(Line(25), "F2 : statistiques");
  EXPECT_EQ(waiting.row, 10) << "the hint leaves the cursor under \"Taper une touche\"";
  EXPECT_EQ(waiting.column, 0);

  ExponentialFit();
  ASSERT_FALSE(Run({"F2"}, fit));
  EXPECT_EQ(Line(1).rfind("STATISTIQUES DE L'AJUSTEMENT  (8 points, 2 coefficients ajustés)", 0),
            0u)
      << Line(1);
  const std::string a = Line(4), b = Line(5);
  EXPECT_EQ(a.rfind("A=", 0), 0u) << a;
  EXPECT_NE(a.find("2.000975"), std::string::npos) << a;
  EXPECT_NE(a.find("0.007192"), std::string::npos) << a;
  EXPECT_NE(b.find("0.2998"), std::string::npos) << b;
  EXPECT_NE(b.find("0.0005131"), std::string::npos) << b;
  EXPECT_NE(b.find("0.171 %"), std::string::npos) << b;
  EXPECT_EQ(Line(7), "Corrélations      A      B");
  EXPECT_EQ(Line(8), "   A          1.000 -0.978");
  EXPECT_EQ(Line(9), "   B         -0.978  1.000");
  EXPECT_EQ(Line(11).rfind("RSS = 0.00364328    ndl = 6    Écart-type résiduel = 0.0246", 0), 0u)
      << Line(11);
  EXPECT_NE(Line(12).find("R² = 0.999989"), std::string::npos) << Line(12);
  EXPECT_EQ(Line(13).rfind("Distance relative rapportée par l'ajustement : ", 0), 0u) << Line(13);
  EXPECT_EQ(Line(14).rfind("Distance relative sqrt(RSS/Σy²) aux coefficients : ", 0), 0u);
  EXPECT_EQ(Line(15), "Écarts-types mis à l'échelle par sqrt(RSS/ndl)");
  EXPECT_EQ(Line(17), "Taper une touche");

  ExponentialFit();
  ASSERT_FALSE(Run({"F2", "Enter"}, fit));
  EXPECT_TRUE(Take() == waiting) << "the result screen comes back as it was";
  EXPECT_EQ(App().FitState, 0);

  // Any key leaves the page; the wait goes on, F2 shows the page again, and
  // a key other than F2 ends the command.
  ExponentialFit();
  ASSERT_TRUE(Run({"F2", "x", "F2", "F2", "Enter"}, fit));
  EXPECT_NEAR(App().Coefficients[1], 2.000975, 5e-7);
  ExponentialFit();
  ASSERT_TRUE(Run({"Esc"}, fit)) << "any other key ends the wait at once";
}

// Gauss-Newton on a cube root never settles: the doubtful question.
const fittest::LambdaModel kCubeRoot([](double, const double* c, int16_t&) {
  return 1 + std::cbrt(c[0] - 1);
});

TEST_F(StatisticsPageTest, F2AtTheDoubtfulQuestion) {
  const auto fit = [] { FitCommandWith(kCubeRoot, kLeastSquaresMethod); };
  const auto start = [] {
    App().FormulaText = "1+CBRT(A-1)";
    App().CoefficientCount = 1;
    App().Coefficients[1] = 1.001;
    App().PointCount = 2;
    App().PointX[1] = 1;
    App().PointX[2] = 2;
    App().PointY[1] = App().PointY[2] = 1;
  };
  start();
  ASSERT_FALSE(Run({}, fit));
  const Snapshot question = Take();
  EXPECT_EQ(Line(9), "Voulez vous conserver cet ajustement douteux ? O/N [O]");
  EXPECT_EQ(Line(25), "F2 : statistiques");

  start();
  ASSERT_FALSE(Run({"F2"}, fit));
  EXPECT_EQ(Line(1).rfind("STATISTIQUES DE L'AJUSTEMENT  (2 points, 1 coefficient ajusté)", 0), 0u)
      << Line(1);
  EXPECT_EQ(Line(4).rfind("A=", 0), 0u) << Line(4);

  start();
  ASSERT_FALSE(Run({"F2", "Enter"}, fit));
  EXPECT_TRUE(Take() == question) << "the question still waits, its screen as it was";

  struct Case {
    std::vector<const char*> keys;
    int16_t fit_state;
  };
  const Case cases[] = {
      {{"F2", "Enter", "N"}, 2},
      {{"F2", "Enter", "n"}, 2},
      {{"F2", "x", "Enter"}, 0},
      {{"F2", "Enter", "O"}, 0},
      {{"N"}, 2},
  };
  for (const Case& c : cases) {
    start();
    ASSERT_TRUE(Run(c.keys, fit));
    EXPECT_EQ(App().FitState, c.fit_state) << c.keys.size();
  }
}

// The page's lines: every coefficient, fixed ones "-FIXE-", long messages
// cut at blanks, never more than the screen holds nor the 80th column.
TEST(StatisticsPageLines, FixedCoefficientsMessagesAndLimits) {
  FitStatistics s;
  s.count = 6;
  s.coefficient.resize(6);
  s.points = 3;
  s.adjusted = 6;
  s.ndf = -3;
  s.has_rss = true;
  for (size_t k = 0; k < 6; ++k) {
    s.coefficient[k].value = 0.00039 * static_cast<double>(k + 1);
    s.coefficient[k].adjusted = k != 2;  // C
  }
  for (int i = 0; i < 6; ++i)
    s.messages.push_back(std::string(
        "Équations normales singulières ou presque : A, B, C, D, E et F ne sont pas déterminés "
        "séparément"_cp));
  const std::vector<std::string> lines = StatisticsPageLines(s);
  ASSERT_EQ(lines.size(), 25u);
  for (const std::string& line : lines) EXPECT_LT(line.size(), 80u) << line;
  EXPECT_EQ(lines[2], Utf8ToCp437("Coef.             Valeur      Écart-type        Écart %"));
  EXPECT_EQ(lines[3], "A=       0.0003900000000               -");
  EXPECT_EQ(lines[5], "C=        0.001170000000          -FIXE-");
  EXPECT_EQ(lines[10], "RSS = 0    ndl = -3    " + Utf8ToCp437("Écart-type résiduel = -"));
  EXPECT_EQ(Cp437ToUtf8(lines[14]),
            "Équations normales singulières ou presque : A, B, C, D, E et F ne sont pas");
  EXPECT_EQ(Cp437ToUtf8(lines[15]), "déterminés séparément");
  EXPECT_EQ(lines[24], "Taper une touche");
}

}  // namespace
}  // namespace korvelan
