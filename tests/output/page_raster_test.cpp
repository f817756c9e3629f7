// The bitmap's header byte for byte, the place of every dot in both
// layouts, the writing order, and the heap the raster rows come from.

#include "output/PageRaster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "output/PageImage.h"
#include "output/RasterHeap.h"

namespace korvelan {
namespace {

uint32_t Le(const std::array<uint8_t, kBitmapHeaderSize>& h, size_t offset, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | h[offset + static_cast<size_t>(i)];
  return v;
}

TEST(PageRasterTest, HeaderFieldsOfBothLayouts) {
  struct Field {
    size_t offset;
    int size;
    uint32_t horizontal, vertical;
  };
  const Field fields[] = {
      {0, 2, 'B' | 'M' << 8, 'B' | 'M' << 8},
      {2, 4, 137662, 136062},  // file size
      {6, 4, 0, 0},
      {10, 4, 62, 62},  // where the pixels start
      {14, 4, 40, 40},
      {18, 4, 1359, 799},  // width
      {22, 4, 800, 1360},  // height
      {26, 2, 1, 1},       // planes
      {28, 2, 1, 1},       // bits per pixel
      {30, 4, 0, 0},
      {34, 4, 0, 0},
      {38, 4, 5666, 5000},
      {42, 4, 5000, 5666},
      {46, 4, 2, 2},
      {50, 4, 2, 2},
      {54, 4, 0, 0},                // black
      {58, 4, 0xFFFFFF, 0xFFFFFF},  // white
  };
  const auto h = BitmapHeader(BitmapLayout::kHorizontal);
  const auto v = BitmapHeader(BitmapLayout::kVertical);
  for (const Field& f : fields) {
    EXPECT_EQ(Le(h, f.offset, f.size), f.horizontal) << "offset " << f.offset;
    EXPECT_EQ(Le(v, f.offset, f.size), f.vertical) << "offset " << f.offset;
  }
  // The rows hold whole 32-bit words.
  for (BitmapLayout layout : {BitmapLayout::kHorizontal, BitmapLayout::kVertical}) {
    const BitmapGeometry g = GeometryOf(layout);
    EXPECT_EQ(g.row_bytes % 4, 0);
    EXPECT_EQ(g.row_bytes, (g.width_px + 31) / 32 * 4);
    EXPECT_EQ(g.file_size, kBitmapHeaderSize + int64_t{g.height_px} * g.row_bytes);
    EXPECT_EQ(g.memory, int64_t{g.raster_rows} * g.row_bytes);
  }
  // One pixel more than declared is composed: the 680 page lines doubled,
  // the 800 columns.
  EXPECT_EQ(GeometryOf(BitmapLayout::kHorizontal).width_px + 1, 2 * 680);
  EXPECT_EQ(GeometryOf(BitmapLayout::kVertical).width_px + 1, 800);
  EXPECT_EQ(GeometryOf(BitmapLayout::kHorizontal).memory, 137600);
  EXPECT_EQ(GeometryOf(BitmapLayout::kVertical).memory, 68000);
}

// Where one dot of the page lands, in both layouts.
TEST(PageRasterTest, DotsLandWhereTheLayoutPutsThem) {
  struct Case {
    int band, column;
    uint8_t bit;
    int h_row, h_byte;
    uint8_t h_byte_value;  // two pixels per page line
    int v_row, v_byte;
    uint8_t v_byte_value;
  };
  const Case cases[] = {
      // Band 1, first dot: page line 1, the second and third pixel pair.
      {1, 1, 0x40, 799, 0, 0xCF, 1, 0, 0x7F},
      // Band 1, seventh dot: page line 7; column 800 is row 0 in H.
      {1, 800, 0x01, 0, 1, 0xFC, 7, 99, 0xFE},
      // Band 97, last dot: page line 679, pixels 1358 and 1359.
      {97, 400, 0x01, 400, 169, 0xFC, 679, 49, 0xFE},
      {50, 9, 0x08, 791, 86, 0xFC, 347, 1, 0x7F},
  };
  for (const Case& c : cases) {
    PageRaster h(BitmapLayout::kHorizontal, TheRasterHeap());
    PageRaster v(BitmapLayout::kVertical, TheRasterHeap());
    ASSERT_TRUE(h.Allocate());
    ASSERT_TRUE(v.Allocate());
    h.ClearDots(c.band, c.column, c.bit);
    v.ClearDots(c.band, c.column, c.bit);
    int h_cleared = 0, v_cleared = 0;
    for (int row = 0; row < 800; ++row)
      for (int b = 0; b < 172; ++b) h_cleared += h.Row(row)[b] != 255;
    for (int row = 0; row < 680; ++row)
      for (int b = 0; b < 100; ++b) v_cleared += v.Row(row)[b] != 255;
    EXPECT_EQ(h_cleared, 1) << c.band << " " << c.column;
    EXPECT_EQ(v_cleared, 1) << c.band << " " << c.column;
    EXPECT_EQ(h.Row(c.h_row)[c.h_byte], c.h_byte_value) << c.band << " " << c.column;
    EXPECT_EQ(v.Row(c.v_row)[c.v_byte], c.v_byte_value) << c.band << " " << c.column;
  }
}

TEST(PageRasterTest, CellsOutsideThePageAndBitSevenAreIgnored) {
  PageRaster v(BitmapLayout::kVertical, TheRasterHeap());
  v.ClearDots(1, 1, 0x7F);  // not allocated yet: nothing happens
  ASSERT_TRUE(v.Allocate());
  for (int band : {0, 98})
    for (int column : {0, 1, 800, 801}) v.ClearDots(band, column, 0x7F);
  v.ClearDots(5, 0, 0x7F);
  v.ClearDots(5, 801, 0x7F);
  v.ClearDots(5, 5, 0x80);
  for (int row = 0; row < 680; ++row)
    for (int b = 0; b < 100; ++b) ASSERT_EQ(v.Row(row)[b], 255) << row << " " << b;
}

TEST(PageRasterTest, RowsAreWrittenBottomFirst) {
  for (BitmapLayout layout : {BitmapLayout::kHorizontal, BitmapLayout::kVertical}) {
    PageRaster r(layout, TheRasterHeap());
    ASSERT_TRUE(r.Allocate());
    const BitmapGeometry& g = r.Geometry();
    EXPECT_EQ(r.WrittenRow(0), r.Row(g.raster_rows - 1));
    EXPECT_EQ(r.WrittenRow(g.written_rows - 1), r.Row(0));
    EXPECT_EQ(g.written_rows * g.copies, g.height_px);
  }
  // Page column 1 is the first row of a horizontal picture, the last page
  // line the first of a vertical one.
  PageRaster h(BitmapLayout::kHorizontal, TheRasterHeap());
  PageRaster v(BitmapLayout::kVertical, TheRasterHeap());
  ASSERT_TRUE(h.Allocate());
  ASSERT_TRUE(v.Allocate());
  h.ClearDots(10, 1, 0x40);
  v.ClearDots(97, 10, 0x01);
  EXPECT_NE(h.WrittenRow(0)[(2 * 64) / 8], 255);
  EXPECT_NE(v.WrittenRow(0)[(10 - 1) / 8], 255);
}

class RasterHeapTest : public ::testing::Test {
 protected:
  void TearDown() override { heap.SetSize(RasterHeap::kDefaultSize); }
  RasterHeap heap;
};

TEST_F(RasterHeapTest, BlocksCostWholeGranulesAndComeBack) {
  EXPECT_EQ(RasterHeap::BlockCost(172), 176);
  EXPECT_EQ(RasterHeap::BlockCost(100), 104);
  EXPECT_EQ(RasterHeap::BlockCost(8), 8);
  heap.SetSize(1000);
  uint8_t* a = heap.GetMem(172);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(heap.MemAvail(), 1000 - 176);
  EXPECT_EQ(heap.GetMem(900), nullptr);
  EXPECT_EQ(heap.MemAvail(), 1000 - 176);
  EXPECT_EQ(heap.GetMem(0), nullptr);
  heap.FreeMem(a, 172);
  EXPECT_EQ(heap.MemAvail(), 1000);
}

// Enough free memory for the raster's bytes is not enough for its blocks:
// the rows already taken are given back when one is refused.
TEST_F(RasterHeapTest, ARefusedRowGivesBackTheRowsTaken) {
  struct Case {
    BitmapLayout layout;
    int64_t heap_size;
    bool fits;
  };
  const Case cases[] = {
      {BitmapLayout::kHorizontal, 137600, false}, {BitmapLayout::kHorizontal, 140799, false},
      {BitmapLayout::kHorizontal, 140800, true},  {BitmapLayout::kVertical, 68000, false},
      {BitmapLayout::kVertical, 70720, true},
  };
  for (const Case& c : cases) {
    heap.SetSize(c.heap_size);
    PageRaster r(c.layout, heap);
    EXPECT_EQ(r.Allocate(), c.fits) << c.heap_size;
    EXPECT_EQ(r.Allocated(), c.fits) << c.heap_size;
    EXPECT_EQ(heap.Used(), c.fits ? c.heap_size : 0) << c.heap_size;
    r.Release();
    EXPECT_EQ(heap.Used(), 0);
  }
  // The destructor gives the rows back too.
  heap.SetSize(RasterHeap::kDefaultSize);
  {
    PageRaster r(BitmapLayout::kHorizontal, heap);
    ASSERT_TRUE(r.Allocate());
    EXPECT_EQ(heap.Used(), 140800);
  }
  EXPECT_EQ(heap.Used(), 0);
}

}  // namespace
}  // namespace korvelan
