#include "graph/GraphMenu.h"

#include <algorithm>
#include <vector>

#include "platform/Graph.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The menu's geometry from the screen and the default font.
struct MenuGeometry {
  int cy, th, tw, q, mx, max_x;
  explicit MenuGeometry(const Graph& g)
      : cy(g.GetMaxY() / 2),
        th(g.TextHeight("I")),
        tw(g.TextWidth("I")),
        q(tw / 4),
        mx(g.GetMaxX() - 6 * tw),
        max_x(g.GetMaxX()) {}
  int ItemTop(int k) const {
    return k <= 4 ? cy - ((9 - 2 * k) * th) / 2 : cy + ((2 * k - 9) * th) / 2;
  }
  int FrameLeft() const { return mx + q; }
  int FrameRight() const { return max_x - q; }
  int FrameTop() const { return cy - (15 * th) / 4; }
  int FrameBottom() const { return cy + (15 * th) / 4; }
};

// Inverts the band of item k; inverting it again removes the highlight.
void ToggleHighlight(Graph& g, const MenuGeometry& m, int k) {
  int x1 = m.mx + 2 * m.q, x2 = m.max_x - m.tw + 2 * m.q - 1;
  // Both corners are inclusive, hence the - 1: with th = 8, item 1 covers cy - 28 to cy - 21 and
  // item 2 starts at cy - 20, so neighbours share no pixel row.
  int y1 = m.cy + k * m.th - (9 * m.th) / 2, y2 = m.cy + k * m.th - (7 * m.th) / 2 - 1;
  std::vector<uint8_t> band(g.ImageSize(x1, y1, x2, y2));
  g.GetImage(x1, y1, x2, y2, band.data());
  g.PutImage(x1, y1, band.data(), bgi::NotPut);
}

void DrawMenu(Graph& g, const MenuGeometry& m) {
  int x1 = m.FrameLeft(), x2 = m.FrameRight();
  int y1 = m.FrameTop(), y2 = m.FrameBottom();
  g.Line(x1, y1, x2, y1);
  g.Line(x2, y1, x2, y2);
  g.Line(x2, y2, x1, y2);
  g.Line(x1, y2, x1, y1);
  for (int k = 1; k <= kGraphMenuItems; ++k)
    g.OutTextXY(m.mx + 2 * m.q, m.ItemTop(k), kGraphMenuLabels[k - 1]);
}

char LetterOf(int item) {
  return kGraphMenuLetters[static_cast<size_t>(item - 1)];
}

bool IsCommandLetter(char c) {
  return c != 0 && kGraphMenuLetters.find(c) != std::string_view::npos;
}

// The driver's position as a pixel of the screen (its space may differ).
void PointerPixel(const Graph& g, const MouseStatus& st, int& x, int& y) {
  x = st.x * (g.GetMaxX() + 1) / std::max(mouse().SpaceWidth(), 1);
  y = st.y * (g.GetMaxY() + 1) / std::max(mouse().SpaceHeight(), 1);
}

}  // namespace

int GraphMenuItemAt(const Graph& g, int x, int y) {
  MenuGeometry m(g);
  if (x < m.FrameLeft() || x > m.FrameRight() || y < m.FrameTop() || y > m.FrameBottom()) return 0;
  // The bands touch one another; above the first and below the last, the
  // frame's margin belongs to the nearest item.
  int k = (y - m.ItemTop(1)) / std::max(m.th, 1) + 1;
  if (y < m.ItemTop(1)) k = 1;
  return std::clamp(k, 1, kGraphMenuItems);
}

void GraphMenuItemCentre(const Graph& g, int item, int& x, int& y) {
  MenuGeometry m(g);
  x = (m.FrameLeft() + m.FrameRight()) / 2;
  y = m.ItemTop(item) + m.th / 2;
}

int GraphMenuMove(int current, unsigned char key) {
  if (key == keycode::kUp && current > 1) return current - 1;
  if (key == keycode::kDown && current < kGraphMenuItems) return current + 1;
  return current;
}

char GraphMenu() {
  DetectMouse();
  Graph& g = graph();
  MenuGeometry m(g);
  int x1 = m.mx, y1 = m.cy - 4 * m.th, x2 = m.max_x, y2 = m.cy + 4 * m.th;
  std::vector<uint8_t> saved(g.ImageSize(x1, y1, x2, y2));
  g.GetImage(x1, y1, x2, y2, saved.data());
  DrawMenu(g, m);

  int current = kGraphMenuItems;
  ToggleHighlight(g, m, current);
  // The pointer highlights the item it is over, wherever the front-end
  // shows the screen; the keys put it on the item they highlight.
  auto place_pointer = [&](int item) {
    if (!App().MousePresent) return;
    int px = 0, py = 0;
    GraphMenuItemCentre(g, item, px, py);
    mouse().SetPosition(px * mouse().SpaceWidth() / (g.GetMaxX() + 1),
                        py * mouse().SpaceHeight() / (g.GetMaxY() + 1));
  };
  place_pointer(current);
  auto move_to = [&](int item) {
    if (item == current) return;
    ToggleHighlight(g, m, current);
    current = item;
    ToggleHighlight(g, m, current);
  };

  char choice = 0;
  while (choice == 0) {
    if (App().MousePresent) {
      MouseStatus st = mouse().Read();
      int px = 0, py = 0;
      PointerPixel(g, st, px, py);
      const int under = GraphMenuItemAt(g, px, py);
      if (under != 0) move_to(under);
      const bool left = (st.buttons & 1) != 0, right = (st.buttons & 2) != 0;
      if (left || right) {
        // The click ends here, so that the command chosen does not take the
        // button still held as its own first click.
        WaitForButtonsUp();
        // A left click beside the menu chooses nothing.
        if (right) {
          choice = 'F';
          break;
        }
        if (under != 0) {
          choice = LetterOf(current);
          break;
        }
      }
    }
    if (!keyboard().KeyPressed()) continue;
    uint8_t key = ReadKeyCode();
    char letter = Upper(static_cast<char>(key));
    if (IsCommandLetter(letter)) {
      choice = letter;
    } else if (key == keycode::kUp || key == keycode::kDown) {
      move_to(GraphMenuMove(current, key));
      place_pointer(current);
    } else if (key == keycode::kLeft || key == keycode::kRight) {
      // nothing
    } else if (key == keycode::kEnter) {
      choice = LetterOf(current);
    } else {
      choice = 'F';
    }
  }
  g.PutImage(x1, y1, saved.data(), bgi::CopyPut);
  return choice;
}

}  // namespace korvelan
