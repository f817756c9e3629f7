/*
 * Works out where the picture sits in the window and converts points between output pixels, source
 * pixels and mouse driver units. Both driver conversions pass through source pixels, using
 * OutputToSource one way and SourceToOutput the other, and need the same area for both directions
 * to agree. Nothing is stored between calls.
 */
#include "frontend/window/ScreenLayout.h"

#include <algorithm>
#include <cstdint>

#include "frontend/window/TextRenderer.h"

namespace korvelan::window {

namespace {

constexpr int kAspectW = 4;
constexpr int kAspectH = 3;
constexpr int kDriverUnitsPerCell = 8;

// floor(a / b) for b > 0, whatever the sign of a.
int FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // Division truncates towards zero, so a negative inexact quotient is one too high: -5 / 4 gives
  // -1, the floor is -2.
  if ((a % b != 0) && (a < 0)) --q;
  return static_cast<int>(q);
}

}  // namespace

Rect FitScreen(int out_w, int out_h) {
  out_w = std::max(out_w, 1);
  out_h = std::max(out_h, 1);
  Rect r;
  // Cross-multiplying compares the shapes without rounding. For 1920 x 1080, 5760 exceeds 4320, so
  // the height limits: the picture is 1440 x 1080 at x = 240.
  if (static_cast<int64_t>(out_w) * kAspectH <= static_cast<int64_t>(out_h) * kAspectW) {
    r.w = out_w;
    r.h = std::max(1, out_w * kAspectH / kAspectW);
  } else {
    r.h = out_h;
    r.w = std::max(1, out_h * kAspectW / kAspectH);
  }
  r.x = (out_w - r.w) / 2;
  r.y = (out_h - r.h) / 2;
  return r;
}

int OpeningScale(int usable_w, int usable_h, int picture_w, int picture_h) {
  if (picture_w <= 0 || picture_h <= 0) return 1;
  const int across = usable_w / picture_w;
  const int down = (usable_h - kTitleBarPx) / picture_h;
  // The largest whole factor at which picture and title bar both fit, or 1 even when they do not.
  return std::max(1, std::min(across, down));
}

Rect ChangedRect(std::span<const uint32_t> before, std::span<const uint32_t> after, int w, int h) {
  const size_t count = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0));
  if (before.size() < count || after.size() < count) return {0, 0, std::max(w, 0), std::max(h, 0)};
  // Bounds start inside out so the first differing row sets them; bottom still at -1 means nothing
  // changed.
  int top = h, bottom = -1, left = w, right = -1;
  for (int y = 0; y < h; ++y) {
    const uint32_t* a = before.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    const uint32_t* b = after.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    if (std::equal(a, a + w, b)) continue;
    top = std::min(top, y);
    bottom = y;
    // The row is known to differ, so both scans stop inside it without a bounds check.
    int x0 = 0;
    while (a[x0] == b[x0]) ++x0;
    int x1 = w - 1;
    while (a[x1] == b[x1]) --x1;
    left = std::min(left, x0);
    right = std::max(right, x1);
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

void PrescaleFactors(const Rect& area, int src_w, int src_h, int& factor_x, int& factor_y) {
  factor_x = std::max(1, area.w / std::max(src_w, 1));
  factor_y = std::max(1, area.h / std::max(src_h, 1));
}

void OutputToSource(const Rect& area, int src_w, int src_h, int x, int y, int& sx, int& sy) {
  const int w = std::max(area.w, 1), h = std::max(area.h, 1);
  // Points outside the area go to the nearest edge pixel. The source size must be at least 1, or
  // the clamp range is reversed.
  sx = std::clamp(FloorDiv(static_cast<int64_t>(x - area.x) * src_w, w), 0, src_w - 1);
  sy = std::clamp(FloorDiv(static_cast<int64_t>(y - area.y) * src_h, h), 0, src_h - 1);
}

void SourceToOutput(const Rect& area, int src_w, int src_h, int sx, int sy, int& x, int& y) {
  // The centre of the source pixel, in output pixels (2 sx + 1 half pixels).
  x = area.x + static_cast<int>((static_cast<int64_t>(2 * sx + 1) * area.w) / (2 * src_w));
  y = area.y + static_cast<int>((static_cast<int64_t>(2 * sy + 1) * area.h) / (2 * src_h));
}

DriverPoint OutputToDriver(const Rect& area, bool graphics, int space_w, int space_h, int x,
                           int y) {
  int sx = 0, sy = 0;
  if (graphics) {
    OutputToSource(area, kGraphicsWidthPx, kGraphicsHeightPx, x, y, sx, sy);
    return {sx * space_w / kGraphicsWidthPx, sy * space_h / kGraphicsHeightPx};
  }
  OutputToSource(area, kTextWidthPx, kTextHeightPx, x, y, sx, sy);
  // Dividing first drops the offset within the cell, so column 10 reports 80 wherever it is hit.
  // The space size counts only in graphics mode.
  return {sx / kCellWidthPx * kDriverUnitsPerCell, sy / kCellHeightPx * kDriverUnitsPerCell};
}

void DriverToOutput(const Rect& area, bool graphics, int space_w, int space_h, DriverPoint p,
                    int& x, int& y) {
  if (graphics) {
    const int sx =
        std::clamp(p.x * kGraphicsWidthPx / std::max(space_w, 1), 0, kGraphicsWidthPx - 1);
    const int sy =
        std::clamp(p.y * kGraphicsHeightPx / std::max(space_h, 1), 0, kGraphicsHeightPx - 1);
    SourceToOutput(area, kGraphicsWidthPx, kGraphicsHeightPx, sx, sy, x, y);
    return;
  }
  // Driver x from 80 to 87 all mean column 10; positions beyond the screen go to the last cell.
  const int column = std::clamp(p.x / kDriverUnitsPerCell, 0, kTextWidthPx / kCellWidthPx - 1);
  const int row = std::clamp(p.y / kDriverUnitsPerCell, 0, kTextHeightPx / kCellHeightPx - 1);
  // The middle pixel of the cell maps back to the same cell.
  SourceToOutput(area, kTextWidthPx, kTextHeightPx, column * kCellWidthPx + kCellWidthPx / 2,
                 row * kCellHeightPx + kCellHeightPx / 2, x, y);
}

}  // namespace korvelan::window
