#pragma once
// The page as a one-bit picture for the bitmap file, and the file's header.
// Two layouts: horizontal (the page turned a quarter turn, x axis across,
// every page line two pixels wide) and vertical (the page as printed, every
// page line two rows high, by writing each raster row twice). A pixel bit is
// 1 for white and 0 for a dot, the most significant bit leftmost; the rows
// are separate blocks of the raster heap, all white to begin with.
//
// Page lines count from 0 at the top of the paper: bit n of the cell of band
// b is page line 7(b - 1) + 7 - n, so the 97 bands fill lines 1..679.

#include <array>
#include <cstddef>
#include <cstdint>

#include "output/RasterHeap.h"

namespace korvelan {

enum class BitmapLayout { kHorizontal, kVertical };

// The layout of a layout letter: 'H' horizontal, anything else vertical.
BitmapLayout BitmapLayoutOf(char letter);

struct BitmapGeometry {
  int raster_rows;     // 800 or 680
  int row_bytes;       // 172 or 100
  int written_rows;    // raster rows in writing order: 800 or 680
  int copies;          // each raster row written once (H) or twice (V)
  int width_px;        // declared in the header: 1359 or 799
  int height_px;       // 800 or 1360
  int x_pixels_per_m;  // 5666 or 5000
  int y_pixels_per_m;  // 5000 or 5666
  int64_t memory;      // raster_rows * row_bytes
  int64_t file_size;   // header + every stored row
};

inline constexpr int kBitmapHeaderSize = 62;

BitmapGeometry GeometryOf(BitmapLayout layout);

// The 62 bytes before the pixel rows: file header, information header and
// the two colours (0 black, 1 white).
std::array<uint8_t, kBitmapHeaderSize> BitmapHeader(BitmapLayout layout);

class PageRaster {
 public:
  PageRaster(BitmapLayout layout, RasterHeap& heap);
  ~PageRaster();
  PageRaster(const PageRaster&) = delete;
  PageRaster& operator=(const PageRaster&) = delete;

  // Takes every row from the heap, all white. When a row cannot be had, the
  // rows already taken are given back and the result is false.
  bool Allocate();
  void Release();
  bool Allocated() const { return rows_[0] != nullptr; }

  // Clears the pixels of every dot set in the cell of `band` (1..97) and
  // `column` (1..800); cells outside the page are ignored.
  void ClearDots(int band, int column, uint8_t cell);

  const BitmapGeometry& Geometry() const { return geometry_; }
  // Raster row `row` (0-based, as allocated).
  const uint8_t* Row(int row) const;
  // The raster row written `i`-th (0-based; H from row 799 down to 0, V from
  // row 679 down to 0, each written Geometry().copies times).
  const uint8_t* WrittenRow(int i) const;

 private:
  static constexpr int kMaxRows = 800;
  BitmapLayout layout_;
  BitmapGeometry geometry_;
  RasterHeap& heap_;
  std::array<uint8_t*, kMaxRows> rows_{};
};

}  // namespace korvelan
