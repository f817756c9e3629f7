#pragma once
// Looking at the graphics framebuffer in tests: where a text or a line went.

#include <string_view>

#include "platform/Graph.h"

namespace korvelan {

// A fresh graphics screen in the detected mode.
inline void EnterGraphics(Graph& g) {
  int driver = bgi::Detect, mode = 0;
  g.InitGraph(driver, mode, "");
}

// True when every pixel the default font lights for `text` at (x, y) is lit
// in `g` (other drawing may light more around it).
inline bool TextShownAt(const Graph& g, int x, int y, std::string_view text) {
  Graph alone;
  EnterGraphics(alone);
  alone.OutTextXY(x, y, text);
  int lit = 0;
  for (int py = y; py < y + 8 && py <= g.GetMaxY(); ++py)
    for (int px = x; px < x + 8 * static_cast<int>(text.size()) && px <= g.GetMaxX(); ++px) {
      if (alone.Pixel(px, py) == 0) continue;
      ++lit;
      if (g.Pixel(px, py) == 0) return false;
    }
  return lit > 0 || text.find_first_not_of(' ') == std::string_view::npos;
}

inline int LitPixels(const Graph& g, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += g.Pixel(x, y) != 0;
  return n;
}

inline bool SameFramebuffer(const Graph& a, const Graph& b) {
  return a.Framebuffer() == b.Framebuffer();
}

}  // namespace korvelan
