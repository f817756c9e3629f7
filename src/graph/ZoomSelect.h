#pragma once
// The choice of a zoom rectangle on the graph: a crosshair picks the first
// corner, a rubber band the second. Keys move by fixed steps, the pointer
// takes the corner where it is; both stay inside the zoom area around the
// frame. A click takes a corner; a drag from the first corner takes the
// second where the button is released.

#include <cstdint>

namespace korvelan {

class Graph;

struct ZoomPoint {
  int x = 0, y = 0;
  bool operator==(const ZoomPoint&) const = default;
};

// The area the corners may take, in screen pixels.
struct ZoomArea {
  int left = 0, right = 0, top = 0, bottom = 0;
};
ZoomArea ZoomAreaOf(const Graph& graph);

// A key's move of a corner: Up/Down 4, Left/Right 8, PgUp/PgDn 16 (y),
// Home/End 32 (x). A move that would leave the area, its edges allowed, is
// ignored on that axis; other keys do not move.
ZoomPoint ZoomKeyStep(ZoomPoint p, uint8_t key, const ZoomArea& area);

// The corner where the pointer is, at screen pixel (pointer_x, pointer_y):
// the front-ends give where the pointer is drawn, so the corner goes there,
// kept inside the area (its edges allowed), whatever corner it came from.
ZoomPoint ZoomPointerStep(ZoomPoint from, int pointer_x, int pointer_y, const ZoomArea& area);

// Runs the selection until the user accepts a rectangle with a width and a
// height, or cancels. On 0 the corners come back ordered (x1 < x2, y1 < y2)
// in a 640 x 200 space; 1 means cancelled.
int16_t ZoomSelect(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2);

}  // namespace korvelan
