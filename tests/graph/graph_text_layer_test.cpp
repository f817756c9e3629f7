// The text the graph viewer leaves visible, as the terminal prints it: the
// legend, the menu with its highlight, a question box and what comes back
// after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../output/output_fixture.h"
#include "graph/GraphViewer.h"

namespace korvelan {
namespace {

// On the output tests' fitted straight line.
class GraphTextLayerTest : public OutputTest {
 protected:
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
  EXPECT_TRUE(Starts("F(x)=A*X+B"));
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
