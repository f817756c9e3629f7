#pragma once
// A laid-out figure as what its writers draw: paths, markers and texts in
// the page's own units (pixels for PNG, points for PDF and SVG), y counted
// downwards, in drawing order, each group clipped to a rectangle or not.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvelan {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

struct ScenePoint {
  double x = 0, y = 0;
};

struct SceneRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool Contains(ScenePoint p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
};

// An open polyline stroked, or a closed polygon filled (and stroked when
// width > 0).
struct ScenePath {
  std::vector<ScenePoint> points;
  bool closed = false;
  bool filled = false;
  Rgb colour;
  double opacity = 1;
  double width = 1;
};

enum class MarkerShape { kCircle, kSquare, kTriangleUp, kDiamond, kTriangleDown };

struct SceneMarker {
  ScenePoint at;
  MarkerShape shape = MarkerShape::kCircle;
  double radius = 3;
  Rgb colour;
};

enum class TextAnchor { kStart, kMiddle, kEnd };

// A line of text whose baseline starts, is centred or ends at `at`; turned a
// quarter anticlockwise when vertical (the y axis title).
struct SceneText {
  ScenePoint at;
  std::string utf8;
  double size = 10;
  TextAnchor anchor = TextAnchor::kStart;
  bool vertical = false;
  bool bold = false;
  Rgb colour;
};

using SceneItem = std::variant<ScenePath, SceneMarker, SceneText>;

// A named layer of the figure ("markers", "curves", "legend"...): the SVG
// keeps the name as the group's id.
struct SceneGroup {
  std::string name;
  bool clipped = false;
  SceneRect clip;
  std::vector<SceneItem> items;
};

struct Scene {
  double width = 0, height = 0;  // in page units
  std::vector<SceneGroup> groups;
};

// A text as a scene holds it: valid UTF-8 (a byte that starts no valid
// sequence read as Latin-1, the usual other encoding of French data files),
// control characters as blanks, so that neither cairo nor an XML reader
// refuses the figure for one label.
std::string CleanText(std::string_view text);

// A straight stroke from a to b.
ScenePath StrokedLine(ScenePoint a, ScenePoint b, Rgb colour, double width);

// The outline of a marker that is not a circle, around its centre.
std::vector<ScenePoint> MarkerOutline(const SceneMarker& marker);

}  // namespace korvelan
