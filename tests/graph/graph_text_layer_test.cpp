// The text the graph viewer leaves visible, as the terminal prints it: the
// legend, the menu with its highlight, a question box and what comes back
// after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../output/output_fixture.h"
#include "frontend/terminal/TextLayer.h"
#include "graph/GraphMenu.h"
#include "graph/GraphViewer.h"
#include "plot/PlotterSpace.h"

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

// In a terminal the graph's texts keep the PC's text cells: at 80 x 25 each
// on its own cell, at any size each y label on the row of its tick.
TEST_F(GraphTextLayerTest, TextsKeepTheirCellsAndYLabelsTheRowsOfTheirTicks) {
  ViewUntilWaiting({});
  const Graph& g = graph();
  const auto& runs = g.Recorder().LiveTextRuns();
  struct Size {
    int columns, rows;
  };
  for (Size size : {Size{80, 25}, Size{100, 30}, Size{120, 40}, Size{160, 50}, Size{200, 60}}) {
    const term::PictureLayout layout = term::ScreenShapeLayout(size.columns, size.rows);
    const term::TextLayer layer = term::PlanTextLayer(
        runs, g.Framebuffer(), Graph::kWidth, Graph::kHeight, layout, size.columns, size.rows);
    auto placed_at = [&](int x, int y) -> const term::PlacedText* {
      for (const term::PlacedText& t : layer.texts)
        if (t.shows.y1 == y && t.shows.x1 == x) return &t;
      return nullptr;
    };
    for (int i = 0; i < 5; ++i) {
      const term::PlacedText* label = placed_at(0, TextCellY(g, 21 - 4 * i));
      ASSERT_NE(label, nullptr) << size.columns << "x" << size.rows << " label " << i;
      const int tick_y = PlotterToScreenY(g, kFrameOriginY + i * kUnitsPerGraduation);
      const int tick_row = layout.row + tick_y * layout.height_cells / Graph::kHeight;
      EXPECT_EQ(label->row, tick_row) << size.columns << "x" << size.rows << " " << label->utf8;
      EXPECT_EQ(label->column, layout.column) << size.columns << "x" << size.rows;
    }
  }
  // At 80 x 25 the legend is on the cells it was written in.
  const term::PictureLayout layout = term::ScreenShapeLayout(80, 25);
  const term::TextLayer layer =
      term::PlanTextLayer(runs, g.Framebuffer(), Graph::kWidth, Graph::kHeight, layout, 80, 25);
  auto find = [&](const std::string& prefix) -> const term::PlacedText* {
    for (const term::PlacedText& t : layer.texts)
      if (t.utf8.rfind(prefix, 0) == 0) return &t;
    return nullptr;
  };
  struct Expected {
    const char* prefix;
    int row, column;  // the text cell, 0-based
  };
  for (const Expected& e : {Expected{"DISTANCE=", 0, 24}, Expected{"F(x)=", 1, 24},
                            Expected{"AXE Y", 3, 0}, Expected{"A=", 3, 24}}) {
    const term::PlacedText* t = find(e.prefix);
    ASSERT_NE(t, nullptr) << e.prefix;
    EXPECT_EQ(t->row, e.row) << e.prefix;
    EXPECT_EQ(t->column, e.column) << e.prefix;
  }
}

// A pointer on a printed menu item points at that item's pixels, wherever
// the text layer had to put it.
TEST_F(GraphTextLayerTest, APointerOnAPrintedMenuItemPointsAtThatItem) {
  ViewUntilWaiting({});
  const Graph& g = graph();
  for (int rows : {25, 40, 50}) {
    const int columns = rows * 80 / 25;
    const term::PictureLayout layout = term::ScreenShapeLayout(columns, rows);
    const term::TextLayer layer =
        term::PlanTextLayer(g.Recorder().LiveTextRuns(), g.Framebuffer(), Graph::kWidth,
                            Graph::kHeight, layout, columns, rows);
    int seen = 0;
    for (const term::PlacedText& t : layer.texts) {
      const size_t item = [&] {
        for (size_t k = 0; k < kGraphMenuItems; ++k) {
          std::string label(kGraphMenuLabels[k]);
          if (label.find(t.utf8) != std::string::npos && t.shows.x1 >= 590) return k + 1;
        }
        return size_t{0};
      }();
      if (item == 0) continue;
      ++seen;
      for (int column = t.column; column < t.column + t.cells; ++column) {
        int x = 0, y = 0;
        term::PointerToPixel(layout, layer.texts, column, t.row, Graph::kWidth, Graph::kHeight, x,
                             y);
        EXPECT_EQ(GraphMenuItemAt(g, x, y), static_cast<int>(item))
            << rows << " rows, " << t.utf8 << " column " << column;
      }
    }
    EXPECT_EQ(seen, kGraphMenuItems) << rows;
  }
}

}  // namespace
}  // namespace korvelan
