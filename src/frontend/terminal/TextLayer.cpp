#include "frontend/terminal/TextLayer.h"

#include <algorithm>

#include "platform/Cp437.h"

namespace korvelan::term {

namespace {

// Screen pixels to the terminal cells of the picture.
struct CellMap {
  const PictureLayout& layout;
  int width_px, height_px;
  int Column(int x) const {
    x = std::clamp(x, 0, width_px - 1);
    return layout.column +
           static_cast<int>(static_cast<long long>(x) * layout.width_cells / width_px);
  }
  int Row(int y) const {
    y = std::clamp(y, 0, height_px - 1);
    return layout.row +
           static_cast<int>(static_cast<long long>(y) * layout.height_cells / height_px);
  }
};

// More than half the pixels of the box are lit.
bool MostlyLit(const std::vector<uint8_t>& pixels, int width_px, int height_px,
               const PixelBox& box) {
  const int x1 = std::max(box.x1, 0), x2 = std::min(box.x2, width_px - 1);
  const int y1 = std::max(box.y1, 0), y2 = std::min(box.y2, height_px - 1);
  if (x1 > x2 || y1 > y2 || pixels.size() < static_cast<size_t>(width_px) * height_px) return false;
  long long lit = 0, all = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x, ++all) lit += pixels[static_cast<size_t>(y) * width_px + x] != 0;
  return 2 * lit > all;
}

class Occupancy {
 public:
  Occupancy(int columns, int rows)
      : columns_(columns), rows_(rows), taken_(static_cast<size_t>(columns) * rows, 0) {}
  // The rightmost taken cell of the span, or -1 when it is free.
  int LastTaken(int row, int column, int cells) const {
    for (int c = column + cells - 1; c >= column; --c)
      if (taken_[static_cast<size_t>(row) * columns_ + c]) return c;
    return -1;
  }
  void Take(int row, int column, int cells) {
    for (int c = column; c < column + cells; ++c)
      taken_[static_cast<size_t>(row) * columns_ + c] = 1;
  }
  // A free place for `cells` cells wanted at row, column: there, a little to
  // the right, or on the nearest free row (below first).
  bool Place(int& row, int& column, int cells) const {
    const int blocker = LastTaken(row, column, cells);
    if (blocker < 0) return true;
    const int shifted = blocker + 1;
    if (shifted - column <= kMaxShift && shifted + cells <= columns_ &&
        LastTaken(row, shifted, cells) < 0) {
      column = shifted;
      return true;
    }
    for (int d = 1; d < rows_; ++d)
      for (int r : {row + d, row - d})
        if (r >= 0 && r < rows_ && LastTaken(r, column, cells) < 0) {
          row = r;
          return true;
        }
    return false;
  }

 private:
  int columns_, rows_;
  std::vector<uint8_t> taken_;
};

}  // namespace

TextLayer PlanTextLayer(const std::vector<TextRun>& runs, const std::vector<uint8_t>& pixels,
                        int width_px, int height_px, const PictureLayout& layout, int columns,
                        int rows) {
  TextLayer layer;
  layer.cleared.assign(
      static_cast<size_t>(std::max(layout.width_cells, 0)) * std::max(layout.height_cells, 0), 0);
  if (columns <= 0 || rows <= 0 || width_px <= 0 || height_px <= 0) return layer;
  const CellMap map{layout, width_px, height_px};
  Occupancy occupancy(columns, rows);
  for (const TextRun& run : runs) {
    const bool inverse = run.inverse || MostlyLit(pixels, width_px, height_px, run.box);
    size_t first = 0, last = run.text.size();
    if (!inverse) {
      while (first < last && (run.text[first] == ' ' || run.text[first] == '\0')) ++first;
      while (last > first && (run.text[last - 1] == ' ' || run.text[last - 1] == '\0')) --last;
    }
    if (first == last) continue;
    const int char_px = 8 * run.char_size;
    const int left = run.box.x1 + static_cast<int>(first) * char_px;
    const int right = run.box.x1 + static_cast<int>(last) * char_px - 1;
    if (right < 0 || left >= width_px || run.box.y2 < 0 || run.box.y1 >= height_px) continue;

    // Its own pixels leave the mosaic (the middle half of its height, so a
    // line just above or below stays).
    const int quarter = (run.box.y2 - run.box.y1 + 1) / 4;
    for (int r = map.Row(run.box.y1 + quarter); r <= map.Row(run.box.y2 - quarter); ++r)
      for (int c = map.Column(left); c <= map.Column(right); ++c) {
        const int pr = r - layout.row, pc = c - layout.column;
        if (pr >= 0 && pr < layout.height_cells && pc >= 0 && pc < layout.width_cells)
          layer.cleared[static_cast<size_t>(pr) * layout.width_cells + pc] = 1;
      }

    PlacedText placed;
    placed.inverse = inverse;
    placed.cells = std::min(static_cast<int>(last - first), columns);
    placed.row = map.Row((run.box.y1 + run.box.y2) / 2);
    // The cell the first character's middle falls in, kept on the terminal.
    placed.column = std::clamp(map.Column(left + char_px / 2), 0, columns - placed.cells);
    if (!occupancy.Place(placed.row, placed.column, placed.cells)) continue;
    occupancy.Take(placed.row, placed.column, placed.cells);
    placed.utf8 = Cp437ToUtf8(std::string_view(run.text).substr(first, placed.cells));
    layer.texts.push_back(std::move(placed));
  }
  return layer;
}

std::string TextLayerBytes(const TextLayer& layer, const std::vector<PlacedText>& before,
                           const PictureLayout& layout) {
  std::string out;
  auto inside = [&](int row, int column) {
    return row >= layout.row && row < layout.row + layout.height_cells && column >= layout.column &&
           column < layout.column + layout.width_cells;
  };
  for (const PlacedText& old : before) {
    if (std::find(layer.texts.begin(), layer.texts.end(), old) != layer.texts.end()) continue;
    for (int c = old.column; c < old.column + old.cells; ++c)
      if (!inside(old.row, c)) out += CursorTo(old.row, c) + " ";
  }
  for (const PlacedText& text : layer.texts) {
    out += CursorTo(text.row, text.column);
    out += text.inverse ? "\x1b[7m" : "\x1b[0m";
    out += text.utf8;
    out += "\x1b[0m";
  }
  return out;
}

}  // namespace korvelan::term
