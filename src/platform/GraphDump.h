#pragma once
// Pictures of the graphics screen for tests and golden images.

#include <string>

#include "platform/Graph.h"

namespace korvelan {

// The 640 x 480 framebuffer as a binary PBM (P4) file: every lit pixel is
// black ink on white paper, as on a printed page.
std::string FramebufferToPbm(const Graph& graph);

// A rectangle of the framebuffer (screen coordinates, inclusive) as text, one
// line per pixel row, '#' lit and '.' dark; handy in a test's failure message.
std::string FramebufferToText(const Graph& graph, int x1, int y1, int x2, int y2);

}  // namespace korvelan
