#include "output/FigureScene.h"

#include <cmath>

namespace korvelan {

namespace {

// Corners of each shape on a unit radius, y downwards; shapes of equal
// area look equally heavy, so the square and the diamond are a little
// smaller than the circle they replace and the triangles larger.
struct Corner {
  double x, y;
};
constexpr Corner kSquare[] = {{-0.85, -0.85}, {0.85, -0.85}, {0.85, 0.85}, {-0.85, 0.85}};
constexpr Corner kTriangleUp[] = {{0, -1.25}, {1.1, 0.7}, {-1.1, 0.7}};
constexpr Corner kTriangleDown[] = {{0, 1.25}, {1.1, -0.7}, {-1.1, -0.7}};
constexpr Corner kDiamond[] = {{0, -1.2}, {1.2, 0}, {0, 1.2}, {-1.2, 0}};

template <size_t N>
std::vector<ScenePoint> Outline(const Corner (&corners)[N], const SceneMarker& m) {
  std::vector<ScenePoint> points;
  for (const Corner& c : corners)
    points.push_back({m.at.x + c.x * m.radius, m.at.y + c.y * m.radius});
  return points;
}

}  // namespace

ScenePath StrokedLine(ScenePoint a, ScenePoint b, Rgb colour, double width) {
  ScenePath path;
  path.points = {a, b};
  path.colour = colour;
  path.width = width;
  return path;
}

std::vector<ScenePoint> MarkerOutline(const SceneMarker& marker) {
  switch (marker.shape) {
    case MarkerShape::kSquare:
      return Outline(kSquare, marker);
    case MarkerShape::kTriangleUp:
      return Outline(kTriangleUp, marker);
    case MarkerShape::kTriangleDown:
      return Outline(kTriangleDown, marker);
    case MarkerShape::kDiamond:
      return Outline(kDiamond, marker);
    case MarkerShape::kCircle:
      break;
  }
  return {};
}

}  // namespace korvelan
