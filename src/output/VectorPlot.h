#pragma once
// The graphics screen as a vector picture: the drawing calls the screen
// recorded, replayed in order as lines, rectangles, pixels and text on a
// 640 x 480 page, white on black as the screen shows them. PDF goes through
// cairo; SVG is written as plain elements, so that its texts stay text
// (cairo's SVG output turns every glyph into an outline).

#include <string>

namespace korvelan {

class GraphRecorder;

// False when the file cannot be written.
bool WriteSvgPlot(const std::string& path, const GraphRecorder& recorder);
bool WritePdfPlot(const std::string& path, const GraphRecorder& recorder);

}  // namespace korvelan
