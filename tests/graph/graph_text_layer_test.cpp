// The text the graph viewer leaves visible, as the terminal prints it: the
// legend, the menu with its highlight, a question box and what comes back
// after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "graph/GraphViewer.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

class GraphTextLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    AppState& app = App();
    for (int i = 1; i <= 5; ++i) {
      app.PointX[static_cast<size_t>(i)] = i;
      app.PointY[static_cast<size_t>(i)] = 2.0 * i;
    }
    app.PointCount = 5;
    app.PointsMissing = 0;
    app.FormulaText = "A*X";
    int16_t count = 0, error = 0;
    CompileFunction(app.FormulaText, count, error);
    ASSERT_EQ(error, 0);
    app.CoefficientCount = count;
    app.Coefficients[1] = 2;
    app.FunctionMissing = 0;
    app.CoefficientsMissing = 0;
    app.FitState = 0;
    app.FitDistance = 0;
  }
  // Runs the viewer on `keys` until it waits for more.
  void ViewUntilWaiting(std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
      if (std::string(k).size() == 1)
        pc.fe().Type(k);
      else
        pc.fe().Key(k);
    }
    ASSERT_FALSE(RunScript([] { ShowGraph(); }));
  }
  // The run whose text is `text`, or null.
  const TextRun* Run(const std::string& text) const {
    const auto& runs = graph().Recorder().LiveTextRuns();
    auto it =
        std::find_if(runs.begin(), runs.end(), [&](const TextRun& r) { return r.text == text; });
    return it == runs.end() ? nullptr : &*it;
  }
  bool Starts(const std::string& prefix) const {
    const auto& runs = graph().Recorder().LiveTextRuns();
    return std::any_of(runs.begin(), runs.end(),
                       [&](const TextRun& r) { return r.text.rfind(prefix, 0) == 0; });
  }
  HeadlessPc pc;
};

TEST_F(GraphTextLayerTest, TheMenuAndTheLegendAreTextWithFinHighlighted) {
  ViewUntilWaiting({});
  for (const char* item : {"NORM.", "ZOOM ", " ECH.", "BMP.V", "BMP.H", "IMPR."}) {
    const TextRun* r = Run(item);
    ASSERT_NE(r, nullptr) << item;
    EXPECT_FALSE(r->inverse) << item;
  }
  ASSERT_NE(Run(" FIN "), nullptr);
  EXPECT_TRUE(Run(" FIN ")->inverse);
  EXPECT_TRUE(Starts("DISTANCE="));
  EXPECT_TRUE(Starts("F(x)=A*X"));
  EXPECT_TRUE(Starts("A="));
  EXPECT_TRUE(Starts("AXE X"));
}

TEST_F(GraphTextLayerTest, UpMovesTheHighlightToImpr) {
  ViewUntilWaiting({"Up"});
  EXPECT_TRUE(Run("IMPR.")->inverse);
  EXPECT_FALSE(Run(" FIN ")->inverse);
}

TEST_F(GraphTextLayerTest, TheQuestionReplacesTheMenuAndNoBringsItBack) {
  ViewUntilWaiting({"h"});
  EXPECT_NE(Run("Voulez vous generer le Fichier KORVELAN.BMP ? [N]"), nullptr);
  EXPECT_NE(Run("BITMAP HORIZONTAL"), nullptr);
  EXPECT_EQ(Run(" FIN "), nullptr);  // the menu was put away before the question
  const size_t with_question = graph().Recorder().LiveTextRuns().size();

  ViewUntilWaiting({"h", "n"});
  EXPECT_EQ(Run("Voulez vous generer le Fichier KORVELAN.BMP ? [N]"), nullptr);
  ASSERT_NE(Run(" FIN "), nullptr);
  EXPECT_TRUE(Run(" FIN ")->inverse);
  EXPECT_TRUE(Starts("DISTANCE="));
  EXPECT_GT(graph().Recorder().LiveTextRuns().size(), with_question);
}

}  // namespace
}  // namespace korvelan
