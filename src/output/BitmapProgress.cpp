#include "output/BitmapProgress.h"

#include <string>

#include "platform/Machine.h"

namespace korvelan {

namespace {

constexpr int kBarColumn = 10;  // the left end of a text bar
constexpr int kBarRow = 20;     // row of bar 0; bar 1 is the row below
constexpr int kBarLength = 48;
constexpr char kRightHalf = static_cast<char>(222);  // ▐
constexpr char kLeftHalf = static_cast<char>(221);   // ▌
constexpr char kFullBlock = static_cast<char>(219);  // █
constexpr char kBarGround = '_';

// The graphics boxes: 100 pixels left of the right edge, bar 0 from y 0 to
// 8, bar 1 from y 9 to 16.
constexpr int kBoxWidth = 100;
constexpr int kBoxBottom[] = {8, 16};
constexpr int kBoxTop[] = {0, 9};

void CharAt(int column, int row, char ch) {
  crt().GotoXY(column, row);
  crt().Write(ch);
}

}  // namespace

void BitmapProgress::Frame(int bar) {
  if (!on_graphics_) {
    const int row = kBarRow + bar;
    crt().GotoXY(kBarColumn, row);
    crt().Write(std::string(1, kRightHalf) + std::string(kBarLength, kBarGround) + kLeftHalf);
    crt().GotoXY(kBarColumn + 1, row);
    return;
  }
  Graph& g = graph();
  const int right = g.GetMaxX(), left = right - kBoxWidth;
  const int bottom = kBoxBottom[bar], top = kBoxTop[bar];
  g.Line(left, bottom, right, bottom);
  g.Line(left, bottom, left, top);
  g.Line(right, bottom, right, top);
  TheMachine().MaybePresent();
}

void BitmapProgress::Band(int band) {
  if (!on_graphics_) {
    // Two bands to a character: the left half, then the whole block.
    if (band % 2 == 0)
      CharAt(band / 2 + kBarColumn, kBarRow, kFullBlock);
    else
      CharAt((band + 1) / 2 + kBarColumn, kBarRow, kLeftHalf);
    return;
  }
  Graph& g = graph();
  const int x = g.GetMaxX() - kBoxWidth + band;
  g.Line(x, kBoxBottom[0], x, kBoxTop[0]);
  TheMachine().MaybePresent();
}

void BitmapProgress::Row(BitmapLayout layout, int i) {
  const bool horizontal = layout == BitmapLayout::kHorizontal;
  const int q = horizontal ? 4 * i / 33 : i / 7;
  if (!on_graphics_) {
    const int column = (horizontal ? 2 * i / 33 : i / 14) + kBarColumn + 1;
    CharAt(column, kBarRow + 1, q % 2 == 0 ? kLeftHalf : kFullBlock);
    return;
  }
  Graph& g = graph();
  const int x = g.GetMaxX() - kBoxWidth + 1 + q;
  g.Line(x, kBoxBottom[1], x, kBoxTop[1]);
  TheMachine().MaybePresent();
}

}  // namespace korvelan
