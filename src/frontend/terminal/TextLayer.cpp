#include "frontend/terminal/TextLayer.h"

#include <algorithm>

#include "platform/Cp437.h"

namespace korvelan::term {

namespace {

constexpr int kTextColumns = 80, kTextRows = 25;

// The PC's text cell (0-based, of `cells` across `size_px` pixels) that
// pixel `p` falls in: cell c starts at pixel trunc(c * (size_px - 1) / cells),
// as the program places its texts.
int TextCellOf(int p, int size_px, int cells) {
  const long long span = std::max(size_px - 1, 1);
  auto start = [&](int c) { return static_cast<int>(c * span / cells); };
  int c = static_cast<int>(
      std::clamp<long long>(p * static_cast<long long>(cells) / span, 0, cells - 1));
  while (c + 1 < cells && start(c + 1) <= p) ++c;
  while (c > 0 && start(c) > p) --c;
  return c;
}

// Screen pixels to the terminal cells of the picture, through the PC's text
// cells.
struct CellMap {
  const PictureLayout& layout;
  int width_px, height_px;
  // The first terminal column of the text cell that holds pixel x.
  int Column(int x) const {
    const int c = TextCellOf(std::clamp(x, 0, width_px - 1), width_px, kTextColumns);
    return layout.column +
           static_cast<int>(static_cast<long long>(c) * layout.width_cells / kTextColumns);
  }
  // The terminal row that holds the lower half of the text cell of pixel y
  // (its point three quarters down).
  int Row(int y) const {
    const int r = TextCellOf(std::clamp(y, 0, height_px - 1), height_px, kTextRows);
    return layout.row + static_cast<int>(static_cast<long long>(4 * r + 3) * layout.height_cells /
                                         (4 * kTextRows));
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

// Which run holds each cell of the terminal.
class Occupancy {
 public:
  Occupancy(int columns, int rows)
      : columns_(columns), rows_(rows), owner_(static_cast<size_t>(columns) * rows, kFree) {}
  // The rightmost taken cell of the span, or -1 when it is free.
  int LastTaken(int row, int column, int cells) const {
    for (int c = std::min(column + cells, columns_) - 1; c >= column; --c)
      if (Owner(row, c) != kFree) return c;
    return -1;
  }
  void Take(int row, int column, int cells, size_t run) {
    for (int c = column; c < column + cells; ++c)
      owner_[static_cast<size_t>(row) * columns_ + c] = run;
  }
  // A free place for `cells` cells of `box` wanted at row, column: there; to
  // the right, after a blank, when what is in the way is text of the same
  // line of the picture; else on the next free row below, or above.
  bool Place(int& row, int& column, int cells, const PixelBox& box,
             const std::vector<PixelBox>& boxes) const {
    const int blocker = LastTaken(row, column, cells);
    if (blocker < 0) return true;
    const PixelBox& other = boxes[Owner(row, blocker)];
    const bool same_line = other.y1 <= box.y2 && box.y1 <= other.y2;
    const int shifted = blocker + 2;
    if (same_line && shifted + cells <= columns_ && LastTaken(row, shifted - 1, cells + 1) < 0) {
      column = shifted;
      return true;
    }
    for (int r = row + 1; r < rows_; ++r)
      if (LastTaken(r, column, cells) < 0) return row = r, true;
    for (int r = row - 1; r >= 0; --r)
      if (LastTaken(r, column, cells) < 0) return row = r, true;
    return false;
  }

 private:
  static constexpr size_t kFree = static_cast<size_t>(-1);
  size_t Owner(int row, int column) const {
    return owner_[static_cast<size_t>(row) * columns_ + column];
  }
  int columns_, rows_;
  std::vector<size_t> owner_;
};

// What a printed text came from: the run's box, the cell its first
// character (blank or not) stands for, its length.
struct StackedRun {
  PixelBox box;
  int first_column;
  int length;
};

// The pixels around a stack that its frame may take on the graphics screen.
constexpr int kFrameMarginPx = 4;
constexpr int kLeastStack = 3;

// Lines of text drawn one under the other, 8 pixels apart from the same x (the
// viewer's menu), come apart on a terminal whose rows are taller than them:
// each takes a row of its own, and the frame drawn around them on the
// graphics screen would cross them. Such a stack is framed with box-drawing
// characters around the rows and columns it was given, and the frame's
// pixels leave the mosaic.
void FrameStacks(TextLayer& layer, const std::vector<StackedRun>& runs, Occupancy& occupancy,
                 int width_px, int height_px, int columns, int rows) {
  const size_t count = layer.texts.size();
  size_t begin = 0;
  while (begin < count) {
    size_t end = begin + 1;
    while (end < count && runs[end].box.x1 == runs[end - 1].box.x1 &&
           runs[end].box.y1 == runs[end - 1].box.y2 + 1 &&
           runs[end].box.y2 - runs[end].box.y1 == runs[begin].box.y2 - runs[begin].box.y1)
      ++end;
    if (end - begin < kLeastStack) {
      begin = end;
      continue;
    }
    int top = rows, bottom = -1, left = columns, right = -1;
    PixelBox pixels = runs[begin].box;
    for (size_t i = begin; i < end; ++i) {
      top = std::min(top, layer.texts[i].row);
      bottom = std::max(bottom, layer.texts[i].row);
      left = std::min(left, runs[i].first_column);
      right = std::max(right, runs[i].first_column + runs[i].length - 1);
      pixels.x1 = std::min(pixels.x1, runs[i].box.x1);
      pixels.x2 = std::max(pixels.x2, runs[i].box.x2);
      pixels.y2 = std::max(pixels.y2, runs[i].box.y2);
    }
    const int frame_top = top - 1, frame_bottom = bottom + 1;
    const int frame_left = left - 1, frame_right = right + 1;
    bool room = frame_top >= 0 && frame_bottom < rows && frame_left >= 0 && frame_right < columns;
    const int inner = frame_right - frame_left - 1;
    if (room)
      room = occupancy.LastTaken(frame_top, frame_left, inner + 2) < 0 &&
             occupancy.LastTaken(frame_bottom, frame_left, inner + 2) < 0;
    for (int r = top; room && r <= bottom; ++r)
      room =
          occupancy.LastTaken(r, frame_left, 1) < 0 && occupancy.LastTaken(r, frame_right, 1) < 0;
    if (room) {
      std::string across;
      for (int i = 0; i < inner; ++i) across += "\u2500";
      auto add = [&](int row, int column, int cells, std::string utf8) {
        PlacedText t;
        t.row = row;
        t.column = column;
        t.cells = cells;
        t.utf8 = std::move(utf8);
        occupancy.Take(row, column, cells, layer.erased.size());
        layer.texts.push_back(std::move(t));
      };
      layer.erased.push_back({std::max(pixels.x1 - kFrameMarginPx, 0),
                              std::max(pixels.y1 - kFrameMarginPx, 0),
                              std::min(pixels.x2 + kFrameMarginPx, width_px - 1),
                              std::min(pixels.y2 + kFrameMarginPx, height_px - 1)});
      add(frame_top, frame_left, inner + 2, "\u250C" + across + "\u2510");
      add(frame_bottom, frame_left, inner + 2, "\u2514" + across + "\u2518");
      for (int r = top; r <= bottom; ++r) {
        add(r, frame_left, 1, "\u2502");
        add(r, frame_right, 1, "\u2502");
      }
    }
    begin = end;
  }
}

}  // namespace

TextLayer PlanTextLayer(const std::vector<TextRun>& runs, const std::vector<uint8_t>& pixels,
                        int width_px, int height_px, const PictureLayout& layout, int columns,
                        int rows) {
  TextLayer layer;
  if (columns <= 0 || rows <= 0 || width_px <= 0 || height_px <= 0) return layer;
  const CellMap map{layout, width_px, height_px};
  Occupancy occupancy(columns, rows);
  std::vector<StackedRun> stacked;  // one per printed text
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

    PlacedText placed;
    placed.inverse = inverse;
    placed.cells = std::min(static_cast<int>(last - first), columns);
    placed.row = map.Row(run.box.y1);
    // One cell a character from the cell of the run's first one, so the
    // items of a column stay aligned once their blanks are left out; kept on
    // the terminal.
    placed.column =
        std::clamp(map.Column(run.box.x1) + static_cast<int>(first), 0, columns - placed.cells);
    const int wanted_row = placed.row, wanted_column = placed.column;
    if (!occupancy.Place(placed.row, placed.column, placed.cells, run.box, layer.erased)) continue;
    // A run moved off its place takes its blanks along where they are free:
    // they keep it apart from the picture it now lies over.
    if (!inverse && (placed.row != wanted_row || placed.column != wanted_column)) {
      const int lead = static_cast<int>(first), trail = static_cast<int>(run.text.size() - last);
      if (placed.column >= lead && placed.column + placed.cells + trail <= columns &&
          occupancy.LastTaken(placed.row, placed.column - lead, lead) < 0 &&
          occupancy.LastTaken(placed.row, placed.column + placed.cells, trail) < 0) {
        placed.column -= lead;
        placed.cells += lead + trail;
        first = 0;
        last = run.text.size();
      }
    }
    // Only what the text lit leaves the picture (its blanks hid nothing), or
    // the whole box of inverse text.
    const int shown_left = run.box.x1 + static_cast<int>(first) * char_px;
    placed.shows =
        PixelBox{shown_left, run.box.y1, shown_left + placed.cells * char_px - 1, run.box.y2};
    layer.erased.push_back(inverse ? run.box : PixelBox{left, run.box.y1, right, run.box.y2});
    occupancy.Take(placed.row, placed.column, placed.cells, layer.erased.size() - 1);
    placed.utf8 = Cp437ToUtf8(std::string_view(run.text).substr(first, placed.cells));
    stacked.push_back(
        {run.box, placed.column - static_cast<int>(first), static_cast<int>(run.text.size())});
    layer.texts.push_back(std::move(placed));
  }
  FrameStacks(layer, stacked, occupancy, width_px, height_px, columns, rows);
  return layer;
}

void EraseRuns(const TextLayer& layer, std::vector<uint8_t>& pixels, int width_px, int height_px) {
  if (pixels.size() < static_cast<size_t>(width_px) * height_px) return;
  for (const PixelBox& box : layer.erased)
    for (int y = std::max(box.y1, 0); y <= std::min(box.y2, height_px - 1); ++y)
      for (int x = std::max(box.x1, 0); x <= std::min(box.x2, width_px - 1); ++x)
        pixels[static_cast<size_t>(y) * width_px + x] = 0;
}

void PointerToPixel(const PictureLayout& layout, const std::vector<PlacedText>& texts, int column,
                    int row, int width_px, int height_px, int& x, int& y) {
  for (const PlacedText& t : texts) {
    if (t.shows.Empty()) continue;  // a frame drawn for the terminal
    if (row != t.row || column < t.column || column >= t.column + t.cells) continue;
    const int width = t.shows.x2 - t.shows.x1 + 1;
    x = t.shows.x1 + (2 * (column - t.column) + 1) * width / (2 * std::max(t.cells, 1));
    y = (t.shows.y1 + t.shows.y2) / 2;
    x = std::clamp(x, 0, width_px - 1);
    y = std::clamp(y, 0, height_px - 1);
    return;
  }
  CellToPixel(layout, column, row, width_px, height_px, x, y);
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
