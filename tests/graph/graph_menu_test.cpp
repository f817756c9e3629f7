// The viewer's menu and its question and message boxes, on a headless PC in
// graphics mode.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/headless/Headless.h"
#include "graph/GraphDialogs.h"
#include "graph/GraphMenu.h"
#include "graph_pixels.h"
#include "plot/GraphicsMode.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {
namespace {

class GraphMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    OpenGraphics();
    // Something under the menu and the boxes, to see it put back.
    for (int y = 0; y < 480; y += 3) graph().Line(0, y, 639, y);
  }
  char Menu() {
    char choice = 0;
    EXPECT_TRUE(RunScript([&] { choice = GraphMenu(); }));
    return choice;
  }
  // Lit pixels in the band of item k, which the highlight inverts.
  int LitInItem(int k) {
    int cy = 239, y1 = cy + 8 * k - 36;
    return LitPixels(graph(), 595, y1, 634, y1 + 7);
  }
  HeadlessPc pc;
};

TEST_F(GraphMenuTest, KeysChooseTheirCommand) {
  struct Case {
    std::vector<const char*> keys;  // named keys, or text when not a key name
    char choice;
  };
  const Case cases[] = {
      {{"Enter"}, 'F'},
      {{"n"}, 'N'},
      {{"Z"}, 'Z'},
      {{"e"}, 'E'},
      {{"v"}, 'V'},
      {{"h"}, 'H'},
      {{"p"}, 'P'},
      {{"f"}, 'F'},
      {{"x"}, 'F'},
      {{"Esc"}, 'F'},
      {{"F1"}, 'F'},
      {{"Left", "Right", "Enter"}, 'F'},
      {{"Up", "Enter"}, 'P'},
      {{"Up", "Up", "Up", "Up", "Up", "Up", "Enter"}, 'N'},
      {{"Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Enter"}, 'N'},
      {{"Down", "Enter"}, 'F'},
      {{"Up", "Up", "Down", "Enter"}, 'P'},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const char* k : c.keys) {
      std::string name(k);
      if (name.size() == 1)
        pc.fe().Type(name);
      else
        pc.fe().Key(name);
      what += name + " ";
    }
    std::vector<uint8_t> before = graph().Framebuffer();
    EXPECT_EQ(Menu(), c.choice) << what;
    EXPECT_EQ(graph().Framebuffer(), before) << "the graph is put back after " << what;
  }
}

TEST_F(GraphMenuTest, TheHighlightStartsOnFinAndFollowsTheArrows) {
  // On a clear screen an item's band holds its text; highlighted, the band
  // is inverted: 40 x 8 pixels less the text's.
  constexpr int kBand = 40 * 8;
  OpenGraphics();
  RunScript([] { GraphMenu(); });  // waits with the menu shown
  int fin_inverted = LitInItem(7), impr_plain = LitInItem(6);
  EXPECT_GT(fin_inverted, kBand / 2);
  EXPECT_LT(impr_plain, kBand / 2);
  OpenGraphics();
  pc.fe().Key("Up");
  RunScript([] { GraphMenu(); });
  EXPECT_EQ(LitInItem(6), kBand - impr_plain);
  EXPECT_EQ(LitInItem(7), kBand - fin_inverted);
}

TEST_F(GraphMenuTest, ThePointerHighlightsTheItemItIsOverAndAClickThereChoosesIt) {
  pc.fe().SetMousePresent(true);
  struct Case {
    int x, y;  // screen pixels
    int button;
    char choice;
  };
  // Items' lines: cy + 8k - 36 .. + 7 with cy = 239, in the frame x 593 .. 637.
  const Case cases[] = {
      {610, 215, 1, 'N'},  // on NORM.
      {600, 222, 1, 'Z'},  // on ZOOM: not the way out
      {636, 233, 1, 'E'},  // the right end of ECH.
      {620, 248, 1, 'H'},  // BMP.H
      {610, 209, 1, 'N'},  // the margin above the first item
      {610, 269, 1, 'F'},  // the margin below the last
      {610, 215, 2, 'F'},  // the right button leaves
  };
  for (const Case& c : cases) {
    pc.fe().MousePixel(c.x, c.y).Press(c.button).Release(c.button);
    EXPECT_EQ(Menu(), c.choice) << c.x << "," << c.y;
    // The click has ended when the menu returns.
    EXPECT_EQ(mouse().Buttons(), 0);
  }
}

TEST_F(GraphMenuTest, ThePointerLeavingTheMenuLeavesTheHighlightWhereItWas) {
  pc.fe().SetMousePresent(true);
  pc.fe().MousePixel(610, 222).MousePixel(300, 100).Key("Enter");
  EXPECT_EQ(Menu(), 'Z');
}

TEST_F(GraphMenuTest, ALeftClickBesideTheMenuChoosesNothing) {
  pc.fe().SetMousePresent(true);
  pc.fe().MousePixel(300, 100).Press(1).Release(1);  // on the graph
  pc.fe().MousePixel(592, 222).Press(1).Release(1);  // just left of the frame
  pc.fe().Key("Up").Key("Enter");                    // the keys still work
  EXPECT_EQ(Menu(), 'P');
}

TEST(GraphMenuGeometryTest, ItemsFollowTheirLinesAndTheirCentresHoldThem) {
  Graph g;
  for (int item = 1; item <= kGraphMenuItems; ++item) {
    int x = 0, y = 0;
    GraphMenuItemCentre(g, item, x, y);
    EXPECT_EQ(GraphMenuItemAt(g, x, y), item);
    EXPECT_EQ(GraphMenuItemAt(g, x, 239 + 8 * item - 36), item);      // the line's top
    EXPECT_EQ(GraphMenuItemAt(g, x, 239 + 8 * item - 36 + 7), item);  // and its bottom
  }
  EXPECT_EQ(GraphMenuItemAt(g, 615, 208), 0);  // above the frame
  EXPECT_EQ(GraphMenuItemAt(g, 615, 270), 0);  // below
  EXPECT_EQ(GraphMenuItemAt(g, 592, 240), 0);  // left of it
}

TEST(GraphMenuMoveTest, UpAndDownStopAtTheEnds) {
  EXPECT_EQ(GraphMenuMove(7, keycode::kDown), 7);
  EXPECT_EQ(GraphMenuMove(1, keycode::kUp), 1);
  EXPECT_EQ(GraphMenuMove(4, keycode::kUp), 3);
  EXPECT_EQ(GraphMenuMove(4, keycode::kDown), 5);
  EXPECT_EQ(GraphMenuMove(4, keycode::kLeft), 4);
}

TEST_F(GraphMenuTest, QuestionAnswersByLetterOrClickAndPutsTheGraphBack) {
  struct Case {
    const char* key;  // nullptr: a click
    int button;
    char answer;
  };
  const Case cases[] = {
      {"o", 0, 'O'},     {"O", 0, 'O'},     {"n", 0, 'N'},     {"x", 0, 'N'},
      {"Enter", 0, 'N'}, {nullptr, 1, 'O'}, {nullptr, 2, 'N'},
  };
  pc.fe().SetMousePresent(true);
  DetectMouse();
  for (const Case& c : cases) {
    if (c.key == nullptr)
      pc.fe().Press(c.button).Release(c.button);
    else if (std::string(c.key).size() == 1)
      pc.fe().Type(c.key);
    else
      pc.fe().Key(c.key);
    std::vector<uint8_t> before = graph().Framebuffer();
    char answer = 0;
    ASSERT_TRUE(RunScript([&] {
      answer = GraphQuestion("IMPRESSION GRAPHIQUE", "Voulez vous imprimer ce graphique ? [N]", 'O',
                             'N', 'N');
    }));
    EXPECT_EQ(answer, c.answer) << (c.key ? c.key : "click");
    EXPECT_EQ(graph().Framebuffer(), before);
  }
}

TEST_F(GraphMenuTest, QuestionBoxIsClearedAndFramed) {
  RunScript([] { GraphQuestion("TITRE", "Question ? [N]", 'O', 'N', 'N'); });
  // "Question ? [N]XX" is 16 characters: the box spans 319 - 64 .. 319 + 64.
  Graph& g = graph();
  EXPECT_TRUE(TextShownAt(g, 255 + 5, 239 - 16 + 3, "TITRE"));
  EXPECT_TRUE(TextShownAt(g, 255 + 5, 239 + 3, "Question ? [N]"));
  EXPECT_NE(g.Pixel(256, 239 - 15), 0);          // the border, one pixel inside
  EXPECT_EQ(g.Pixel(256 + 1, 239 - 15 + 2), 0);  // cleared inside
  EXPECT_NE(g.Pixel(254, 240), 0);               // the graph outside
}

TEST_F(GraphMenuTest, MessageBoxStays) {
  std::vector<uint8_t> before = graph().Framebuffer();
  GraphMessage("IMPRESSION", "SORTIE GRAPHIQUE EN COURS");
  EXPECT_NE(graph().Framebuffer(), before);
  // "SORTIE GRAPHIQUE EN COURSXX" is 27 characters, 216 pixels.
  EXPECT_TRUE(TextShownAt(graph(), 319 - 108 + 5, 239 - 16 + 5, "IMPRESSION"));
  EXPECT_TRUE(TextShownAt(graph(), 319 - 108 + 5, 239 + 3, "SORTIE GRAPHIQUE EN COURS"));
}

}  // namespace
}  // namespace korvelan
