/*
 * Turns page cells into a one-bit picture held as separate rows, and builds the header that
 * describes it. One geometry per layout sets the row count and row size for allocation, release
 * and header alike. Rows start white and ClearDots only clears bits, so after Allocate the cells
 * may come in any order, and repeats change nothing. WrittenRow then hands the rows out bottom
 * first, as a bitmap of positive height stores them.
 */
#include "output/PageRaster.h"

#include <algorithm>

#include "output/PageImage.h"

namespace korvelan {

namespace {

constexpr int kPageLines = kPageBands * kBandDots + 1;  // 680, line 0 always white

// clang-format off
constexpr BitmapGeometry kHorizontal = {
    800, 172, 800, 1, 1359, 800, 5666, 5000, 800 * 172, kBitmapHeaderSize + 800 * 172};
// The memory figure counts each row once (68000 bytes), the file size twice: 62 + 136000 = 136062.
constexpr BitmapGeometry kVertical = {
    kPageLines, 100, kPageLines, 2, 799, 1360, 5000, 5666, kPageLines * 100,
    kBitmapHeaderSize + 2 * kPageLines * 100};
// clang-format on

void PutLe(std::array<uint8_t, kBitmapHeaderSize>& bytes, size_t offset, uint32_t value, int size) {
  // Lowest byte first, as the bitmap format requires: 1359 (0x054F) in four bytes gives 4F 05 00
  // 00.
  for (int i = 0; i < size; ++i)
    bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

BitmapLayout BitmapLayoutOf(char letter) {
  return letter == 'H' ? BitmapLayout::kHorizontal : BitmapLayout::kVertical;
}

BitmapGeometry GeometryOf(BitmapLayout layout) {
  return layout == BitmapLayout::kHorizontal ? kHorizontal : kVertical;
}

std::array<uint8_t, kBitmapHeaderSize> BitmapHeader(BitmapLayout layout) {
  const BitmapGeometry g = GeometryOf(layout);
  constexpr uint32_t kInfoHeaderSize = 40;
  constexpr uint32_t kColours = 2;
  std::array<uint8_t, kBitmapHeaderSize> h{};
  h[0] = 'B';
  h[1] = 'M';
  PutLe(h, 2, static_cast<uint32_t>(g.file_size), 4);
  PutLe(h, 10, kBitmapHeaderSize, 4);  // where the pixel rows start
  PutLe(h, 14, kInfoHeaderSize, 4);
  PutLe(h, 18, static_cast<uint32_t>(g.width_px), 4);
  PutLe(h, 22, static_cast<uint32_t>(g.height_px), 4);
  PutLe(h, 26, 1, 2);  // planes
  PutLe(h, 28, 1, 2);  // bits per pixel; no compression and no image size follow
  PutLe(h, 38, static_cast<uint32_t>(g.x_pixels_per_m), 4);
  PutLe(h, 42, static_cast<uint32_t>(g.y_pixels_per_m), 4);
  PutLe(h, 46, kColours, 4);
  PutLe(h, 50, kColours, 4);
  // Colour 0 stays black (0, 0, 0, 0); colour 1 is white.
  h[58] = h[59] = h[60] = 255;
  return h;
}

PageRaster::PageRaster(BitmapLayout layout, RasterHeap& heap)
    : layout_(layout), geometry_(GeometryOf(layout)), heap_(heap) {}

PageRaster::~PageRaster() {
  Release();
}

bool PageRaster::Allocate() {
  // Rows from an earlier call go back first; otherwise their pointers would be overwritten and the
  // heap would stay charged.
  Release();
  const size_t row_bytes = static_cast<size_t>(geometry_.row_bytes);
  for (int row = 0; row < geometry_.raster_rows; ++row) {
    uint8_t* block = heap_.GetMem(row_bytes);
    if (block == nullptr) {
      Release();
      return false;
    }
    std::fill_n(block, row_bytes, uint8_t{255});
    rows_[static_cast<size_t>(row)] = block;
  }
  return true;
}

void PageRaster::Release() {
  // Also runs over entries that were never filled, which FreeMem ignores. Nulling each one makes a
  // second call harmless and turns Allocated() false.
  for (uint8_t*& row : rows_) {
    heap_.FreeMem(row, static_cast<size_t>(geometry_.row_bytes));
    row = nullptr;
  }
}

void PageRaster::ClearDots(int band, int column, uint8_t cell) {
  if (!Allocated() || band < 1 || band > kPageBands || column < 1 || column > kPageColumns) return;
  for (int n = kBandDots - 1; n >= 0; --n) {
    if ((cell & (1u << n)) == 0) continue;
    const int line = kBandDots * (band - 1) + kBandDots - n;
    // The quarter turn: column 1 lands in row 799, written first and so shown at the bottom, which
    // makes y grow upwards.
    if (layout_ == BitmapLayout::kHorizontal) {
      // Row 800 - column, pixels 2 line and 2 line + 1 (one byte holds both).
      uint8_t* row = rows_[static_cast<size_t>(kPageColumns - column)];
      const int pixel = 2 * line;
      row[pixel / 8] &= static_cast<uint8_t>(~(0xC0u >> (pixel % 8)));
    } else {
      uint8_t* row = rows_[static_cast<size_t>(line)];
      const int pixel = column - 1;
      row[pixel / 8] &= static_cast<uint8_t>(~(0x80u >> (pixel % 8)));
    }
  }
}

const uint8_t* PageRaster::Row(int row) const {
  if (row < 0 || row >= geometry_.raster_rows) return nullptr;
  return rows_[static_cast<size_t>(row)];
}

const uint8_t* PageRaster::WrittenRow(int i) const {
  return Row(geometry_.raster_rows - 1 - i);
}

}  // namespace korvelan
