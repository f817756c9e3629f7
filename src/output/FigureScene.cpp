#include "output/FigureScene.h"

#include <cmath>
#include <cstdint>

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

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

// The code point of the valid UTF-8 sequence at text[at] and its length,
// or length 0 when none starts there (overlong forms and surrogates are
// not valid).
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  const size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xe  ? 3
                        : (lead >> 3) == 0x1e ? 4
                                              : 0;
  if (length == 0 || at + length > text.size()) return 0;
  code = length == 1 ? lead : lead & (0x7f >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3f);
  }
  constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return length;
}

}  // namespace

std::string CleanText(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    size_t length = DecodeUtf8(text, at, code);
    if (length == 0) {
      code = static_cast<uint8_t>(text[at]);
      length = 1;
    }
    if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0)) code = ' ';
    AppendUtf8(out, code);
    at += length;
  }
  return out;
}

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
