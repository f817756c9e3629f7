#pragma once
// The graphics screen as a vector picture: the drawing calls the screen
// recorded, replayed in order as lines, rectangles, pixels and text on a
// 640 x 480 page, white on black as the screen shows them. PDF goes through
// cairo; SVG is written as plain elements, so that its texts stay text
// (cairo's SVG output turns every glyph into an outline). Both are made
// whole in memory; the files replace their target whole or not at all
// (output/HostFileWrite.h).

#include <string>

namespace korvelan {

class GraphRecorder;

std::string SvgPlotDocument(const GraphRecorder& recorder);
// False when cairo fails.
bool PdfPlotDocument(const GraphRecorder& recorder, std::string& bytes);

// 0, or the errno of the failed step (EIO when cairo fails).
int WriteSvgPlot(const std::string& path, const GraphRecorder& recorder);
int WritePdfPlot(const std::string& path, const GraphRecorder& recorder);

}  // namespace korvelan
