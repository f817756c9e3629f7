// The strings of the graphics screen as terminal text over the mosaic: the
// cells they land on at any terminal size, the menu items that would share a
// row, inverse video, and what the mosaic no longer shows.

#include "frontend/terminal/TextLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Graph.h"

namespace korvelan::term {
namespace {

constexpr int kW = Graph::kWidth, kH = Graph::kHeight;

// The runs a real graphics screen keeps for `draw`, with its pixels.
struct Screen {
  Graph g;
  Screen() {
    int driver = bgi::Detect, mode = 0;
    g.InitGraph(driver, mode, "");
  }
  TextLayer Plan(int columns, int rows) const {
    PictureLayout layout = FitPicture(columns, rows, 8, 16, kW, kH);
    return PlanTextLayer(g.Recorder().LiveTextRuns(), g.Framebuffer(), kW, kH, layout, columns,
                         rows);
  }
};

const PlacedText* Find(const TextLayer& layer, const std::string& utf8) {
  for (const PlacedText& t : layer.texts)
    if (t.utf8 == utf8) return &t;
  return nullptr;
}

// Where text lands: on the terminal cells that show the PC text cell it was
// written in (their first column, the row of the cell's lower half), at any
// terminal size.
TEST(TextLayerTest, RunsLandOnTheirTextCellsAtAnySize) {
  struct Case {
    int columns, rows;
    PictureLayout layout;   // ScreenShapeLayout's
    int row_of_row_3;       // where text of text row 3 goes
    int column_of_cell_24;  // where text of text column 24 goes
    int row_of_row_12;
  };
  const Case cases[] = {
      {80, 25, {0, 0, 80, 25}, 3, 24, 12},    {160, 50, {0, 0, 160, 50}, 7, 48, 25},
      {120, 40, {0, 1, 120, 38}, 6, 36, 20},  {100, 25, {10, 0, 80, 25}, 3, 34, 12},
      {240, 75, {0, 0, 240, 75}, 11, 72, 38}, {80, 30, {0, 2, 80, 25}, 5, 24, 14},
  };
  for (const Case& c : cases) {
    Screen s;
    s.g.OutTextXY(0, 3 * 479 / 25, "AXE Y");
    s.g.OutTextXY(24 * 639 / 80, 3 * 479 / 25, "A=1");
    s.g.OutTextXY(24 * 639 / 80 + 7, 12 * 479 / 25 + 5, "Caf\x82");  // inside its cell; CP437 é
    const PictureLayout layout = ScreenShapeLayout(c.columns, c.rows);
    EXPECT_EQ(layout.column, c.layout.column) << c.columns << "x" << c.rows;
    EXPECT_EQ(layout.row, c.layout.row) << c.columns << "x" << c.rows;
    EXPECT_EQ(layout.width_cells, c.layout.width_cells) << c.columns << "x" << c.rows;
    EXPECT_EQ(layout.height_cells, c.layout.height_cells) << c.columns << "x" << c.rows;
    TextLayer layer = PlanTextLayer(s.g.Recorder().LiveTextRuns(), s.g.Framebuffer(), kW, kH,
                                    layout, c.columns, c.rows);
    const PlacedText* axis = Find(layer, "AXE Y");
    const PlacedText* a = Find(layer, "A=1");
    const PlacedText* middle = Find(layer, "Café");
    ASSERT_TRUE(axis && a && middle) << c.columns << "x" << c.rows;
    EXPECT_EQ(axis->row, c.row_of_row_3) << c.columns << "x" << c.rows;
    EXPECT_EQ(axis->column, c.layout.column) << c.columns << "x" << c.rows;
    EXPECT_EQ(a->row, c.row_of_row_3) << c.columns << "x" << c.rows;
    EXPECT_EQ(a->column, c.column_of_cell_24) << c.columns << "x" << c.rows;
    EXPECT_EQ(middle->row, c.row_of_row_12) << c.columns << "x" << c.rows;
    EXPECT_EQ(middle->column, c.column_of_cell_24) << c.columns << "x" << c.rows;
  }
}

// A pointer on a printed text points at the pixels of the character under it;
// elsewhere at the picture under the cell.
TEST(TextLayerTest, APointerOnAPrintedTextPointsAtItsCharacter) {
  Screen s;
  s.g.OutTextXY(100, 50, "ABCD");  // pixels 100..131, 50..57
  const PictureLayout layout = ScreenShapeLayout(160, 50);
  TextLayer layer =
      PlanTextLayer(s.g.Recorder().LiveTextRuns(), s.g.Framebuffer(), kW, kH, layout, 160, 50);
  const PlacedText* text = Find(layer, "ABCD");
  ASSERT_NE(text, nullptr);
  struct Case {
    int column_offset;  // from the text's first cell
    int x;
  };
  for (const Case& c : {Case{0, 104}, Case{1, 112}, Case{3, 128}}) {
    int x = 0, y = 0;
    PointerToPixel(layout, layer.texts, text->column + c.column_offset, text->row, kW, kH, x, y);
    EXPECT_EQ(x, c.x) << c.column_offset;
    EXPECT_EQ(y, 53) << c.column_offset;
  }
  int x = 0, y = 0, px = 0, py = 0;
  PointerToPixel(layout, layer.texts, text->column + 4, text->row, kW, kH, x, y);
  CellToPixel(layout, text->column + 4, text->row, kW, kH, px, py);
  EXPECT_EQ(x, px);
  EXPECT_EQ(y, py);
}

// The viewer's menu: seven items 8 pixels apart, one per row, in their order,
// the highlighted one inverse; closer than a row at 80 x 25.
TEST(TextLayerTest, MenuItemsTakeARowEachAndTheHighlightIsInverse) {
  const char* items[] = {"NORM.", "ZOOM ", " ECH.", "BMP.V", "BMP.H", "IMPR.", " FIN "};
  for (int rows : {25, 50}) {
    Screen s;
    for (int k = 1; k <= 7; ++k) s.g.OutTextXY(595, 239 - 36 + 8 * k, items[k - 1]);
    std::vector<uint8_t> band(s.g.ImageSize(595, 259, 634, 266));
    s.g.GetImage(595, 259, 634, 266, band.data());
    s.g.PutImage(595, 259, band.data(), bgi::NotPut);
    // The frame the menu draws, 2 pixels around its items.
    s.g.Rectangle(593, 209, 637, 269);
    TextLayer layer = s.Plan(rows * 80 / 25, rows);
    // The items, then their frame: its top and bottom, a side on each row.
    ASSERT_EQ(layer.texts.size(), 7u + 2u + 2u * 7u) << rows;
    // The letters stay in one column; an item moved off its row keeps its
    // blanks, which part it from the picture it now lies over.
    auto lead = [](std::string_view text) { return static_cast<int>(text.find_first_not_of(' ')); };
    for (size_t k = 1; k < 7; ++k) {
      EXPECT_EQ(layer.texts[k].row, layer.texts[k - 1].row + 1) << rows << " item " << k;
      EXPECT_EQ(layer.texts[k].column + lead(layer.texts[k].utf8),
                layer.texts[0].column + lead(items[k]))
          << rows << " item " << k;
    }
    EXPECT_EQ(layer.texts[6].utf8, " FIN ");
    EXPECT_TRUE(layer.texts[6].inverse);
    EXPECT_FALSE(layer.texts[5].inverse);
    // The frame runs between the rows and columns of the items, never
    // through them, and the mosaic no longer shows the drawn one.
    const PlacedText& top = layer.texts[7];
    const PlacedText& bottom = layer.texts[8];
    const int first = layer.texts[0].row, last = layer.texts[6].row;
    const int left = layer.texts[0].column - 1, right = left + 6;
    EXPECT_EQ(top.row, first - 1) << rows;
    EXPECT_EQ(bottom.row, last + 1) << rows;
    EXPECT_EQ(top.utf8, "\u250C\u2500\u2500\u2500\u2500\u2500\u2510") << rows;
    EXPECT_EQ(bottom.utf8, "\u2514\u2500\u2500\u2500\u2500\u2500\u2518") << rows;
    EXPECT_EQ(top.column, left) << rows;
    for (size_t i = 9; i < layer.texts.size(); ++i) {
      const PlacedText& side = layer.texts[i];
      EXPECT_EQ(side.utf8, "\u2502");
      EXPECT_TRUE(side.column == left || side.column == right) << rows << " " << side.column;
      EXPECT_TRUE(side.row >= first && side.row <= last) << rows << " " << side.row;
    }
    std::vector<uint8_t> pixels = s.g.Framebuffer();
    EraseRuns(layer, pixels, kW, kH);
    for (int y = 209; y <= 269; ++y)
      EXPECT_EQ(pixels[static_cast<size_t>(y) * kW + 593], 0) << rows << " y " << y;
    for (int x = 593; x <= 637; ++x)
      EXPECT_EQ(pixels[static_cast<size_t>(269) * kW + x], 0) << rows << " x " << x;
  }
}

// Texts one under the other that are no menu (lines apart, or two only) get
// no frame.
TEST(TextLayerTest, OnlyAStackOfLinesGetsAFrame) {
  Screen s;
  s.g.OutTextXY(100, 100, "UN");
  s.g.OutTextXY(100, 108, "DEUX");  // two lines: no menu
  s.g.OutTextXY(300, 100, "A");
  s.g.OutTextXY(300, 120, "B");  // apart
  s.g.OutTextXY(300, 140, "C");
  TextLayer layer = s.Plan(80, 25);
  EXPECT_EQ(layer.texts.size(), 5u);
}

// Coefficients 17 text columns apart are 15 characters long: in a picture 67
// cells wide they would overlap; they stay on their row with a blank between.
TEST(TextLayerTest, TextOnOneLineMovesRightAndNeverHidesAnother) {
  Screen s;
  const char* values[] = {"A=     1.995000  ", "B=     1.025000", "C=    -3.500000"};
  for (int i = 0; i < 3; ++i) s.g.OutTextXY((24 + 17 * i) * 639 / 80, 3 * 479 / 25, values[i]);
  TextLayer layer = s.Plan(80, 25);
  ASSERT_EQ(layer.texts.size(), 3u);
  EXPECT_EQ(layer.texts[0].utf8, "A=     1.995000") << "blanks at the end hide nothing";
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(layer.texts[i].row, 3);
    EXPECT_GE(layer.texts[i].column, layer.texts[i - 1].column + layer.texts[i - 1].cells + 1);
  }
  EXPECT_LE(layer.texts[2].column + layer.texts[2].cells, 80);
}

// Light under dark text is inverse even without a NOT (text put on a lit
// area); the pixels of every printed run leave the mosaic, lines outside
// them stay.
TEST(TextLayerTest, InverseWhereMostlyLitAndTheTextPixelsLeaveThePicture) {
  Screen s;
  s.g.OutTextXY(100, 100, "plain");
  std::vector<uint8_t> lit(s.g.ImageSize(0, 0, 39, 7), 15);
  lit[0] = 39, lit[1] = 0, lit[2] = 7, lit[3] = 0;
  s.g.PutImage(300, 300, lit.data(), bgi::CopyPut);
  s.g.OutTextXY(300, 300, "sur");  // lights nothing new: white on white
  s.g.Line(0, 110, 639, 110);
  TextLayer layer = s.Plan(80, 25);
  ASSERT_NE(Find(layer, "plain"), nullptr);
  EXPECT_FALSE(Find(layer, "plain")->inverse);
  ASSERT_NE(Find(layer, "sur"), nullptr);
  EXPECT_TRUE(Find(layer, "sur")->inverse);
  std::vector<uint8_t> pixels = s.g.Framebuffer();
  EraseRuns(layer, pixels, kW, kH);
  int text_left = 0, line_left = 0;
  for (int x = 100; x < 140; ++x) {
    for (int y = 100; y < 108; ++y) text_left += pixels[static_cast<size_t>(y) * kW + x] != 0;
    line_left += pixels[static_cast<size_t>(110) * kW + x] != 0;
  }
  EXPECT_EQ(text_left, 0);
  EXPECT_EQ(line_left, 40);
}

// Runs printed last time outside the picture are blanked when they go; those
// inside are covered by the picture drawn again.
TEST(TextLayerTest, BytesPrintEachRunAndBlankWhatWentOutsideThePicture) {
  PictureLayout layout{6, 0, 67, 25};
  TextLayer now;
  now.texts.push_back({3, 10, 5, "IMPR.", true, {}});
  now.texts.push_back({4, 10, 3, "FIN", false, {}});
  std::vector<PlacedText> before = {{20, 75, 2, "-1", false, {}}, {5, 10, 2, "in", false, {}}};
  std::string out = TextLayerBytes(now, before, layout);
  EXPECT_NE(out.find("\x1b[4;11H\x1b[7mIMPR.\x1b[0m"), std::string::npos);
  EXPECT_NE(out.find("\x1b[5;11H\x1b[0mFIN"), std::string::npos);
  EXPECT_NE(out.find("\x1b[21;76H "), std::string::npos);
  EXPECT_NE(out.find("\x1b[21;77H "), std::string::npos);
  EXPECT_EQ(out.find("\x1b[6;11H"), std::string::npos);
}

}  // namespace
}  // namespace korvelan::term
