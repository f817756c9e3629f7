// The text runs and the call log the graphics screen keeps beside its
// pixels: how text follows images, clears and mode changes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Graph.h"

namespace korvelan {
namespace {

using Strings = std::vector<std::string>;

// The fixture enters graphics mode in its constructor, so a test starts with an open screen, no
// text runs and an empty call log. Tests draw through g and then read the runs or calls back from
// g.Recorder().
class GraphRecorderTest : public ::testing::Test {
 protected:
  GraphRecorderTest() { Open(); }
  // Tests also call this later to enter graphics mode again. The driver and mode must be variables
  // because InitGraph writes its choice back into them.
  void Open() {
    int driver = bgi::Detect, mode = 0;
    g.InitGraph(driver, mode, "");
  }
  // The visible runs as "text" or "[text]" when inverse, in order.
  std::vector<std::string> Texts() const {
    // Brackets put the inverse flag into the string, so one comparison checks content, drawing
    // order and highlight together.
    std::vector<std::string> texts;
    for (const TextRun& r : g.Recorder().LiveTextRuns())
      texts.push_back(r.inverse ? "[" + r.text + "]" : r.text);
    return texts;
  }
  std::vector<uint8_t> Save(int x1, int y1, int x2, int y2) {
    // ImageSize already counts the four header bytes in front of the pixels, so GetImage fills the
    // buffer exactly.
    std::vector<uint8_t> image(g.ImageSize(x1, y1, x2, y2));
    g.GetImage(x1, y1, x2, y2, image.data());
    return image;
  }
  Graph g;
};

TEST_F(GraphRecorderTest, ARunKeepsItsPlaceSizeAndJustification) {
  // Runs are kept in screen coordinates: the viewport origin 100, 50 turns the 40, 30 given below
  // into the anchor 140, 80.
  g.SetViewPort(100, 50, 400, 300, true);
  g.SetTextStyle(bgi::DefaultFont, bgi::HorizDir, 2);
  g.SetTextJustify(bgi::CenterText, bgi::BottomText);
  g.OutTextXY(40, 30, "F(x)=\x82");
  ASSERT_EQ(g.Recorder().LiveTextRuns().size(), 1u);
  const TextRun& run = g.Recorder().LiveTextRuns()[0];
  EXPECT_EQ(run.text, "F(x)=\x82");  // CP437 bytes as given
  // 6 characters of 16 pixels centred on x 140, the last row on y 80.
  EXPECT_EQ(run.box, (PixelBox{140 - 48, 80 - 15, 140 + 47, 80}));
  EXPECT_EQ(run.anchor_x, 140);
  EXPECT_EQ(run.anchor_y, 80);
  EXPECT_EQ(run.char_size, 2);
  EXPECT_EQ(run.justify_h, bgi::CenterText);
  EXPECT_EQ(run.justify_v, bgi::BottomText);
  EXPECT_FALSE(run.inverse);
}

TEST_F(GraphRecorderTest, OutTextRunsFollowTheCurrentPositionAndHiddenTextIsNotKept) {
  g.MoveTo(10, 10);
  g.OutText("AXE");
  g.OutText(" X");
  // Column 700 lies past the last one, 639, and the empty string below has no characters, so
  // neither call may leave a run.
  g.OutTextXY(700, 10, "off the screen");
  g.OutTextXY(10, 20, "");
  // A reference, not a copy: the last check reads it again after CloseGraph and relies on seeing
  // the emptied list.
  const auto& runs = g.Recorder().LiveTextRuns();
  ASSERT_EQ(Texts(), (Strings{"AXE", " X"}));
  // "AXE" is three characters of 8 pixels, so the second run starts at 10 + 24 = 34.
  EXPECT_EQ(runs[1].box.x1, 10 + 24);
  // Outside graphics mode nothing is drawn, so nothing is kept.
  g.CloseGraph();
  g.OutTextXY(10, 10, "later");
  EXPECT_TRUE(runs.empty());
}

TEST_F(GraphRecorderTest, LinesPixelsAndRectanglesNeverRemoveText) {
  g.OutTextXY(100, 100, "DISTANCE=");
  const uint64_t before = g.Generation();
  // The text fills x 100 to 171 and y 100 to 107. Both lines cross it, the rectangle surrounds it
  // and the pixel darkens a point inside it, yet the run must stay.
  g.Line(0, 104, 639, 104);
  g.Line(120, 0, 120, 479);
  g.Rectangle(90, 90, 200, 120);
  g.SetPixel(101, 101, 0);
  EXPECT_EQ(Texts(), (Strings{"DISTANCE="}));
  EXPECT_GT(g.Generation(), before);
}

TEST_F(GraphRecorderTest, NotPutOfTheSavedBandInvertsTheItemAndAgainRemovesTheHighlight) {
  g.OutTextXY(595, 211, "NORM.");
  g.OutTextXY(595, 259, " FIN ");
  // The band is 40 x 8 pixels, exactly the box of the five characters of " FIN ". It is saved
  // afresh on each call, so the second call inverts the inverted picture; "NORM." is outside and
  // keeps its state.
  auto invert = [&] {
    std::vector<uint8_t> band = Save(595, 259, 634, 266);
    g.PutImage(595, 259, band.data(), bgi::NotPut);
  };
  invert();
  EXPECT_EQ(Texts(), (Strings{"NORM.", "[ FIN ]"}));
  invert();
  EXPECT_EQ(Texts(), (Strings{"NORM.", " FIN "}));
}

TEST_F(GraphRecorderTest, CopyPutOfASavedAreaBringsItsRunsBackAndRemovesTheNewOnes) {
  g.OutTextXY(0, 0, "A=1");
  g.OutTextXY(300, 200, "under");
  g.OutTextXY(300, 300, "beside");
  // The area spans 280 to 400 by 190 to 260, so of the three runs only "under" is saved with it.
  std::vector<uint8_t> saved = Save(280, 190, 400, 260);
  g.OutTextXY(300, 210, "question ?");  // drawn inside the area since
  g.OutTextXY(300, 200, "XX");
  g.PutImage(280, 190, saved.data(), bgi::CopyPut);
  // Back in drawing order, the runs outside the area untouched.
  EXPECT_EQ(Texts(), (Strings{"A=1", "under", "beside"}));
  // Put elsewhere, the image carries its text along and replaces what is there.
  g.PutImage(280, 280, saved.data(), bgi::CopyPut);
  EXPECT_EQ(Texts(), (Strings{"A=1", "under", "under"}));
  // "under" sat 10 rows below the top of the saved area (200 - 190), so with the image put at y
  // 280 it starts at 290.
  EXPECT_EQ(g.Recorder().LiveTextRuns()[2].box.y1, 290);
}

TEST_F(GraphRecorderTest, XorOfTheAreaOnItselfClearsItsTextAndTwiceRemovesWhatItAdded) {
  g.OutTextXY(300, 200, "under the box");
  std::vector<uint8_t> saved = Save(280, 190, 500, 260);
  g.PutImage(280, 190, saved.data(), bgi::XORPut);  // how a dialog clears its box
  EXPECT_TRUE(Texts().empty());
  // Text drawn into the cleared box must go again when the copy put brings the saved run back.
  g.OutTextXY(290, 195, "BITMAP");
  g.PutImage(280, 190, saved.data(), bgi::CopyPut);
  EXPECT_EQ(Texts(), (Strings{"under the box"}));

  std::vector<uint8_t> text_image = Save(280, 190, 500, 260);
  // The target, 0 to 220 by 0 to 70, is dark, so XOR acts there like a copy and the run appears a
  // second time. Putting the same image again cancels those pixels, and the added run goes with
  // them.
  g.PutImage(0, 0, text_image.data(), bgi::XORPut);  // onto a dark corner
  EXPECT_EQ(Texts(), (Strings{"under the box", "under the box"}));
  g.PutImage(0, 0, text_image.data(), bgi::XORPut);
  EXPECT_EQ(Texts(), (Strings{"under the box"}));
}

TEST_F(GraphRecorderTest, AnImageNotSavedHereOrChangedSinceHoldsNoText) {
  g.OutTextXY(10, 10, "coefficient");
  std::vector<uint8_t> saved = Save(0, 0, 200, 30);
  // Index 10 is past the four header bytes, so a single pixel value changes while the size stays
  // valid. The put still replaces the area and removes the old run, but brings none back.
  saved[10] ^= 1;  // the bytes are not those GetImage wrote any more
  g.PutImage(0, 0, saved.data(), bgi::CopyPut);
  EXPECT_TRUE(Texts().empty());
  g.OutTextXY(10, 10, "coefficient");
  std::vector<uint8_t> blank(g.ImageSize(0, 0, 9, 9), 0);
  // Builds a header by hand: bytes 0 and 2 are the low bytes of width and height less one, so this
  // is a 10 x 10 image of dark pixels.
  blank[0] = 9, blank[2] = 9;
  g.PutImage(0, 0, blank.data(), bgi::XORPut);  // XOR of an unknown image changes no text
  EXPECT_EQ(Texts(), (Strings{"coefficient"}));
}

TEST_F(GraphRecorderTest, ClearViewPortRemovesTheRunsItTouchesAndClosingRemovesAll) {
  g.OutTextXY(10, 10, "outside");
  g.OutTextXY(300, 300, "inside");
  g.SetViewPort(200, 200, 639, 479, true);
  g.ClearViewPort();
  EXPECT_EQ(Texts(), (Strings{"outside"}));
  int lit_inside = 0, lit_outside = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 64; ++x) {
      // Runs and pixels must agree, so the framebuffer is counted too, in a 64 x 20 window
      // starting at the top left corner of each text.
      lit_outside += g.Pixel(10 + x, 10 + y) != 0;
      lit_inside += g.Pixel(300 + x, 300 + y) != 0;
    }
  EXPECT_EQ(lit_inside, 0);
  EXPECT_GT(lit_outside, 0);
  const uint64_t before = g.Generation();
  g.CloseGraph();
  EXPECT_TRUE(Texts().empty());
  // Closing draws nothing, but it still has to raise the generation because the runs are gone.
  EXPECT_GT(g.Generation(), before);
  // Graphics entered again starts with no text and an empty call log.
  Open();
  EXPECT_TRUE(g.Recorder().DrawCalls().empty());
}

TEST_F(GraphRecorderTest, TheCallLogListsTheDrawingInOrderInScreenCoordinates) {
  g.SetViewPort(80, 40, 600, 400, true);
  g.Line(0, 0, 10, 20);
  g.Rectangle(1, 2, 3, 4);
  g.OutTextXY(5, 6, "AXE X");
  g.SetPixel(7, 8, 15);
  g.ClearViewPort();
  const auto& calls = g.Recorder().DrawCalls();
  // An assertion, since the loop below indexes the five-entry table with the size of the log.
  ASSERT_EQ(calls.size(), 5u);
  const PixelBox viewport{80, 40, 600, 400};
  struct Expected {
    DrawKind kind;
    int ax, ay, bx, by;
    PixelBox clip;
  };
  // The viewport origin 80, 40 is added to lines, rectangles and text: the rectangle corner 1, 2
  // becomes 81, 42. SetPixel takes screen coordinates, so 7, 8 stays as given. Text stores its
  // box, and five characters are 40 pixels wide, hence + 39.
  const Expected expected[] = {
      {DrawKind::Line, 80, 40, 90, 60, viewport},
      {DrawKind::Rectangle, 81, 42, 83, 44, viewport},
      {DrawKind::Text, 85, 46, 85 + 39, 46 + 7, viewport},
      {DrawKind::Pixel, 7, 8, 7, 8, viewport},
      {DrawKind::ClearViewPort, 80, 40, 600, 400, viewport},
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    const DrawCall& c = calls[i];
    const Expected& e = expected[i];
    EXPECT_EQ(c.kind, e.kind) << i;
    EXPECT_EQ((std::vector<int>{c.ax, c.ay, c.bx, c.by}),
              (std::vector<int>{e.ax, e.ay, e.bx, e.by}))
        << i;
    EXPECT_EQ(c.clip, e.clip) << i;
  }
  EXPECT_EQ(calls[2].run.text, "AXE X");
  EXPECT_EQ(calls[1].colour, 15);
}

TEST_F(GraphRecorderTest, TheCallLogIsBoundedAndCountsWhatItLeftOut) {
  // After the first line the picture no longer changes, but each call is still logged until the
  // log is full; the five beyond the limit are only counted.
  for (size_t i = 0; i < GraphRecorder::kMaxCalls + 5; ++i) g.Line(0, 0, 1, 1);
  EXPECT_EQ(g.Recorder().DrawCalls().size(), GraphRecorder::kMaxCalls);
  EXPECT_EQ(g.Recorder().DroppedCalls(), 5u);
  // Entering graphics mode again resets the count, even without CloseGraph in between.
  Open();
  EXPECT_EQ(g.Recorder().DroppedCalls(), 0u);
}

}  // namespace
}  // namespace korvelan
