// The largest 6-byte real in the editors: shown as 1.701412E+38, it reads
// back from the screen as the largest value, so its row can be left and the
// editor ended, whether the value was typed, loaded or already there.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "editors/CoefficientEditor.h"
#include "editors/PointEditor.h"
#include "frontend/headless/Headless.h"
#include "platform/Real6.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

using editor_test::Script;
using editor_test::SetPoints;

// The 6-byte real nearest to 1.7014118E38: the largest but one, shown with
// the largest as 1.701412E+38.
const double kNearTop = RoundToReal6(1.7014118e38);

struct Case {
  const char* what;
  double before;                    // in the table or the coefficient
  std::vector<std::string> script;  // ends by leaving the editor
  double after;
};

TEST(LargestValue, ThePointEditorCanLeaveARowThatShowsIt) {
  const Case cases[] = {
      {"typed", 1, {"F3", "=1.7014118E38", "Enter", "F3", "=2", "Enter", "Up", "Esc"}, kReal6Max},
      {"typed negative",
       1,
       {"F3", "=-1.7014118E38", "Enter", "Up", "Down", "Up", "Esc"},
       -kReal6Max},
      {"typed as shown", 1, {"F3", "=1.701412E+38", "Down", "Up", "Esc"}, kReal6Max},
      {"already there", kNearTop, {"Down", "Up", "Esc"}, kReal6Max},
      {"the largest already there", kReal6Max, {"Esc"}, kReal6Max},
  };
  for (const Case& c : cases) {
    HeadlessPc pc;
    ResetAppState();
    SetPoints({{c.before, 1}, {3, 4}});
    Script(pc.fe(), c.script);
    ASSERT_TRUE(RunScript(PointEditor)) << c.what << ": the editor could not be left";
    EXPECT_EQ(pc.fe().Bells(), 0) << c.what;
    EXPECT_EQ(App().PointX[1], c.after) << c.what;
    EXPECT_EQ(App().PointCount, 2) << c.what;
  }
}

TEST(LargestValue, APointFileWithItLoadsAndTheEditorEnds) {
  HeadlessPc pc;
  ResetAppState();
  std::ofstream(pc.HostFile("BIG.DAT"), std::ios::binary)
      << "  2\r\n1.7014118E38 1\r\n-1.7014118E38 -1.7014118E38\r\n";
  // CHARGER, the file, then leave from the first row and from the second.
  Script(pc.fe(), {"Tab", "Tab", "Enter", "=BIG.DAT", "Enter", "Down", "Esc"});
  ASSERT_TRUE(RunScript(PointEditor)) << "the editor could not be left";
  EXPECT_EQ(pc.fe().Bells(), 0);
  EXPECT_EQ(App().PointCount, 2);
  EXPECT_EQ(App().PointX[1], kReal6Max);
  EXPECT_EQ(App().PointX[2], -kReal6Max);
  EXPECT_EQ(App().PointY[2], -kReal6Max);
  EXPECT_EQ(App().PointsMissing, 0);
}

TEST(LargestValue, TheCoefficientEditorCanLeaveARowThatShowsIt) {
  const Case cases[] = {
      {"typed", 1, {"F3", "=1.7014118E38", "Down", "Up", "Esc"}, kReal6Max},
      {"typed negative", 1, {"F3", "=-1.7014118E38", "Enter", "Up", "Esc"}, -kReal6Max},
      {"already there", kNearTop, {"Down", "Esc"}, kReal6Max},
      {"the largest already there", -kReal6Max, {"Esc"}, -kReal6Max},
  };
  for (const Case& c : cases) {
    HeadlessPc pc;
    ResetAppState();
    AppState& app = App();
    app.FormulaText = "A+B*X";
    app.FunctionMissing = app.CoefficientsMissing = 0;
    app.CoefficientCount = 2;
    app.Coefficients[1] = c.before;
    app.Coefficients[2] = 2;
    Script(pc.fe(), c.script);
    ASSERT_TRUE(RunScript(CoefficientEditor)) << c.what << ": the editor could not be left";
    EXPECT_EQ(pc.fe().Bells(), 0) << c.what;
    EXPECT_EQ(App().Coefficients[1], c.after) << c.what;
  }
}

}  // namespace
}  // namespace korvelan
