#include "graph/ZoomSelect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/Graph.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

enum class ZoomInput { kNone, kAccept, kCancel };

// The 640 x 200 space in which the viewer turns corners into world limits.
constexpr int kZoomSpaceWidth = 640;
constexpr int kZoomSpaceHeight = 200;

// A strip of the screen kept while a line is drawn across it: a row two
// pixels high the width of the screen, or a column two pixels wide the
// height of the screen.
class Strip {
 public:
  static Strip Row(Graph& g, int y) { return Strip(g, 0, y, g.GetMaxX(), y + 1); }
  static Strip Column(Graph& g, int x) { return Strip(g, x, 0, x + 1, g.GetMaxY()); }
  void PutBack(Graph& g) const { g.PutImage(x_, y_, image_.data(), bgi::CopyPut); }

 private:
  Strip(Graph& g, int x1, int y1, int x2, int y2)
      : x_(x1), y_(y1), image_(g.ImageSize(x1, y1, x2, y2)) {
    g.GetImage(x1, y1, x2, y2, image_.data());
  }
  int x_, y_;
  std::vector<uint8_t> image_;
};

// The strips under the lines through some points; put back before a move.
class SavedLines {
 public:
  void Save(Graph& g, std::initializer_list<ZoomPoint> points) {
    strips_.clear();
    for (const ZoomPoint& p : points) {
      strips_.push_back(Strip::Row(g, p.y));
      strips_.push_back(Strip::Column(g, p.x));
    }
  }
  void PutBack(Graph& g) {
    for (auto it = strips_.rbegin(); it != strips_.rend(); ++it) it->PutBack(g);
    strips_.clear();
  }

 private:
  std::vector<Strip> strips_;
};

// What the buttons did since the corner began to move. A press accepts
// (then the buttons must go up); a button held from the step before is a
// drag, which accepts where it is released once the corner has moved.
struct ButtonWatch {
  bool dragging = false;
  ZoomPoint drag_from;
};

// One look at the mouse and the keys: moves p and tells whether the user
// accepted or cancelled.
ZoomInput MoveCorner(ZoomPoint& p, const ZoomArea& area, ButtonWatch& watch) {
  ZoomInput input = ZoomInput::kNone;
  if (App().MousePresent) {
    MouseStatus st = mouse().Read();
    const Graph& g = graph();
    ZoomPoint pointer{st.x * (g.GetMaxX() + 1) / std::max(mouse().SpaceWidth(), 1),
                      st.y * (g.GetMaxY() + 1) / std::max(mouse().SpaceHeight(), 1)};
    p = ZoomPointerStep(p, pointer.x, pointer.y, area);
    const bool left = (st.buttons & 1) != 0, right = (st.buttons & 2) != 0;
    if (right) {
      input = ZoomInput::kCancel;
    } else if (watch.dragging) {
      if (!left) {
        watch.dragging = false;
        if (!(p == watch.drag_from)) input = ZoomInput::kAccept;
      }
    } else if (left) {
      input = ZoomInput::kAccept;
    }
  }
  if (keyboard().KeyPressed()) {
    input = ZoomInput::kNone;
    while (keyboard().KeyPressed()) {
      uint8_t key = ReadKeyCode();
      if (key == keycode::kEnter) return ZoomInput::kAccept;
      if (key == keycode::kEsc) return ZoomInput::kCancel;
      p = ZoomKeyStep(p, key, area);
      if (App().MousePresent) mouse().SetPosition(p.x, p.y);
    }
  }
  return input;
}

// Moves `p` until accept or cancel, drawing the figure that `draw` makes
// through the points `lines` names, on a screen kept clean underneath.
template <typename Draw, typename Lines>
ZoomInput TrackCorner(Graph& g, ZoomPoint& p, const ZoomArea& area, ButtonWatch watch, Draw draw,
                      Lines lines) {
  SavedLines saved;
  lines(saved);
  for (;;) {
    draw();
    ZoomPoint next = p;
    ZoomInput input = MoveCorner(next, area, watch);
    if (!(next == p)) {
      saved.PutBack(g);
      p = next;
      lines(saved);
    }
    if (input != ZoomInput::kNone) {
      saved.PutBack(g);
      return input;
    }
  }
}

// The rubber band from the fixed corner `fixed`; `moving` starts on it.
// The left button still down from the first corner makes it a drag: the
// band follows the pointer and its release takes the second corner.
ZoomInput SecondCorner(Graph& g, ZoomPoint fixed, ZoomPoint& moving, const ZoomArea& area) {
  ButtonWatch watch;
  watch.dragging = App().MousePresent && (mouse().Read().buttons & 1) != 0;
  watch.drag_from = fixed;
  if (!watch.dragging) WaitForButtonsUp(ButtonsUp::kAnyButton);
  moving = fixed;
  ZoomInput input = TrackCorner(
      g, moving, area, watch,
      [&] {
        g.Line(fixed.x, fixed.y, moving.x, fixed.y);
        g.Line(moving.x, fixed.y, moving.x, moving.y);
        g.Line(moving.x, moving.y, fixed.x, moving.y);
        g.Line(fixed.x, moving.y, fixed.x, fixed.y);
      },
      [&](SavedLines& saved) {
        saved.Save(g, {fixed, moving});
      });
  WaitForButtonsUp(ButtonsUp::kAnyButton);
  return input;
}

// One selection: the crosshair, then the rubber band; a cancelled rubber
// band gives the crosshair back at the first corner.
ZoomInput SelectOnce(Graph& g, const ZoomArea& area, ZoomPoint& first, ZoomPoint& second) {
  DetectMouse();
  first = {area.left + 8, area.top + 4};
  if (App().MousePresent) {
    mouse().SetHorizontalLimits(area.left, area.right);
    mouse().SetVerticalLimits(area.top, area.bottom);
    mouse().SetPosition(first.x, first.y);
  }
  for (;;) {
    ZoomInput input = TrackCorner(
        g, first, area, ButtonWatch{},
        [&] {
          g.Line(area.left, first.y, area.right, first.y);
          g.Line(first.x, area.top, first.x, area.bottom);
        },
        [&](SavedLines& saved) { saved.Save(g, {first}); });
    if (input == ZoomInput::kCancel) return input;
    if (SecondCorner(g, first, second, area) == ZoomInput::kAccept) return ZoomInput::kAccept;
    if (App().MousePresent) mouse().SetPosition(first.x, first.y);
  }
}

ZoomPoint ToZoomSpace(const Graph& g, ZoomPoint p) {
  return {static_cast<int>(std::trunc(static_cast<double>(p.x) * kZoomSpaceWidth / g.GetMaxX())),
          static_cast<int>(std::trunc(static_cast<double>(p.y) * kZoomSpaceHeight / g.GetMaxY()))};
}

}  // namespace

ZoomArea ZoomAreaOf(const Graph& g) {
  return {static_cast<int>(std::trunc(80.0 / 640 * g.GetMaxX())),
          static_cast<int>(std::trunc(590.0 / 640 * g.GetMaxX())),
          static_cast<int>(std::trunc(47.0 / 200 * g.GetMaxY())),
          static_cast<int>(std::trunc(172.0 / 200 * g.GetMaxY()))};
}

ZoomPoint ZoomKeyStep(ZoomPoint p, uint8_t key, const ZoomArea& area) {
  int dx = 0, dy = 0;
  switch (key) {
    case keycode::kUp:
      dy = -4;
      break;
    case keycode::kDown:
      dy = 4;
      break;
    case keycode::kLeft:
      dx = -8;
      break;
    case keycode::kRight:
      dx = 8;
      break;
    case keycode::kPgUp:
      dy = -16;
      break;
    case keycode::kPgDn:
      dy = 16;
      break;
    case keycode::kHome:
      dx = -32;
      break;
    case keycode::kEnd:
      dx = 32;
      break;
    default:
      break;
  }
  if (p.x + dx >= area.left && p.x + dx <= area.right) p.x += dx;
  if (p.y + dy >= area.top && p.y + dy <= area.bottom) p.y += dy;
  return p;
}

ZoomPoint ZoomPointerStep(ZoomPoint, int pointer_x, int pointer_y, const ZoomArea& area) {
  return {std::clamp(pointer_x, area.left, area.right),
          std::clamp(pointer_y, area.top, area.bottom)};
}

int16_t ZoomSelect(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
  Graph& g = graph();
  const ZoomArea area = ZoomAreaOf(g);
  for (;;) {
    ZoomPoint first, second;
    if (SelectOnce(g, area, first, second) == ZoomInput::kCancel) return 1;
    ZoomPoint a = ToZoomSpace(g, first), b = ToZoomSpace(g, second);
    if (a.x == b.x || a.y == b.y) continue;  // no width or no height: again
    x1 = static_cast<int16_t>(std::min(a.x, b.x));
    x2 = static_cast<int16_t>(std::max(a.x, b.x));
    y1 = static_cast<int16_t>(std::min(a.y, b.y));
    y2 = static_cast<int16_t>(std::max(a.y, b.y));
    return 0;
  }
}

}  // namespace korvelan
