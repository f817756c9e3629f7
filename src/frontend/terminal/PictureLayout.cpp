#include "frontend/terminal/PictureLayout.h"

#include <algorithm>
#include <array>

namespace korvelan::term {

namespace {
constexpr std::array<uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
}  // namespace

// The terminal counts from 1 and callers from 0, so (0, 0) gives ESC [ 1 ; 1 H.
std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

uint32_t VgaColour(uint8_t index) {
  // The mask keeps the lookup inside the table: index 17 gives colour 1.
  return kVgaPalette[index & 15];
}

// Works in pixels because cells are rarely square. A 640 x 480 picture on 80 x 25 cells of 8 x 16
// would need 30 rows at full width, so it gets 25 rows and 67 columns, starting at column 6. The
// picture's own sizes are divisors and must be above zero.
PictureLayout FitPicture(int columns, int rows, int cell_width_px, int cell_height_px, int width_px,
                         int height_px) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  cell_width_px = std::max(cell_width_px, 1);
  cell_height_px = std::max(cell_height_px, 1);
  // Try the full width; if that is too tall, the full height.
  PictureLayout layout;
  long long w = columns;
  // Adding half the divisor rounds to the nearest cell instead of down.
  long long h =
      (w * cell_width_px * height_px + static_cast<long long>(width_px) * cell_height_px / 2) /
      (static_cast<long long>(width_px) * cell_height_px);
  if (h > rows) {
    h = rows;
    w = (h * cell_height_px * width_px + static_cast<long long>(height_px) * cell_width_px / 2) /
        (static_cast<long long>(height_px) * cell_width_px);
    w = std::min<long long>(w, columns);
  }
  // A very flat or narrow picture can round to 0 cells; it still gets one.
  layout.width_cells = static_cast<int>(std::max<long long>(w, 1));
  layout.height_cells = static_cast<int>(std::max<long long>(h, 1));
  layout.column = (columns - layout.width_cells) / 2;
  layout.row = (rows - layout.height_cells) / 2;
  return layout;
}

PictureLayout ScreenShapeLayout(int columns, int rows) {
  constexpr int kTextColumns = 80, kTextRows = 25;
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  PictureLayout layout;
  layout.width_cells = std::min(columns, (rows * kTextColumns + kTextRows / 2) / kTextRows);
  layout.height_cells =
      std::clamp((layout.width_cells * kTextRows + kTextColumns / 2) / kTextColumns, 1, rows);
  layout.width_cells = std::max(layout.width_cells, 1);
  layout.column = (columns - layout.width_cells) / 2;
  layout.row = (rows - layout.height_cells) / 2;
  return layout;
}

// Gives the pixel at the middle of the cell: with 80 cells over 320 pixels, cell 0 gives x = 2 and
// cell 79 gives 318. Positions count from 0, and those outside the picture snap to its nearest
// edge cell.
void CellToPixel(const PictureLayout& layout, int column, int row, int width_px, int height_px,
                 int& x, int& y) {
  int c = std::clamp(column - layout.column, 0, std::max(layout.width_cells - 1, 0));
  int r = std::clamp(row - layout.row, 0, std::max(layout.height_cells - 1, 0));
  x = static_cast<int>((2LL * c + 1) * width_px / (2LL * std::max(layout.width_cells, 1)));
  y = static_cast<int>((2LL * r + 1) * height_px / (2LL * std::max(layout.height_cells, 1)));
  x = std::clamp(x, 0, width_px - 1);
  y = std::clamp(y, 0, height_px - 1);
}

std::vector<uint8_t> ScalePixels(const std::vector<uint8_t>& pixels, int width, int height,
                                 int out_width, int out_height) {
  out_width = std::max(out_width, 1);
  out_height = std::max(out_height, 1);
  std::vector<uint8_t> out(static_cast<size_t>(out_width) * out_height, 0);
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) return out;
  auto brightness = [](uint8_t index) {
    uint32_t rgb = VgaColour(index);
    return ((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF) + 1;
  };
  // The source block of each output pixel: [first, last) on each axis.
  auto block = [](int cell, int out_size, int size, int& first, int& last) {
    first = static_cast<int>(static_cast<long long>(cell) * size / out_size);
    last = static_cast<int>(static_cast<long long>(cell + 1) * size / out_size);
    last = std::clamp(last, first + 1, size);
  };
  for (int oy = 0; oy < out_height; ++oy) {
    int y0, y1;
    block(oy, out_height, height, y0, y1);
    for (int ox = 0; ox < out_width; ++ox) {
      int x0, x1;
      block(ox, out_width, width, x0, x1);
      uint8_t best = pixels[static_cast<size_t>(y0) * width + x0];
      unsigned best_brightness = brightness(best);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          uint8_t index = pixels[static_cast<size_t>(y) * width + x];
          if (unsigned b = brightness(index); b > best_brightness) {
            best = index;
            best_brightness = b;
          }
        }
      out[static_cast<size_t>(oy) * out_width + ox] = best;
    }
  }
  return out;
}

std::vector<uint8_t> PixelsToRgba(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out(pixels.size() * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint32_t rgb = VgaColour(pixels[i]);
    out[4 * i] = static_cast<uint8_t>(rgb >> 16);
    out[4 * i + 1] = static_cast<uint8_t>(rgb >> 8);
    out[4 * i + 2] = static_cast<uint8_t>(rgb);
    out[4 * i + 3] = 0xFF;
  }
  return out;
}

// Expects 2 x 4 dots per cell, stored row by row; too few dots return default cells. Index 0 is an
// unlit dot.
std::vector<MosaicCell> BrailleMosaic(const std::vector<uint8_t>& dots, int columns, int rows) {
  // Unicode numbers the dots down the left column (1, 2, 3, then 7) and the
  // right one (4, 5, 6, then 8).
  static constexpr uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  std::vector<MosaicCell> cells(static_cast<size_t>(std::max(columns, 0)) * std::max(rows, 0));
  const int width = 2 * columns;
  if (dots.size() < static_cast<size_t>(width) * 4 * std::max(rows, 0)) return cells;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      MosaicCell& cell = cells[static_cast<size_t>(row) * columns + column];
      unsigned bits = 0;
      uint32_t brightest = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          uint8_t index = dots[static_cast<size_t>(4 * row + dy) * width + 2 * column + dx];
          if (index == 0) continue;
          bits |= kDotBit[dy][dx];
          uint32_t rgb = VgaColour(index);
          uint32_t level = ((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF);
          // A cell has one colour, that of its brightest lit dot; on a tie the later dot wins.
          if (level >= brightest) {
            brightest = level;
            cell.colour = index;
          }
        }
      // Top left and bottom right lit give 0x01 + 0x80, so U+2881.
      cell.glyph = static_cast<char32_t>(0x2800 + bits);
    }
  return cells;
}

}  // namespace korvelan::term
