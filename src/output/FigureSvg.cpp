#include "output/FigureSvg.h"

#include <cstdio>
#include <variant>

namespace korvelan {

namespace {

std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  std::string s = buffer;
  // 12.50 -> 12.5, 12.00 -> 12: the document stays short.
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string Escaped(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Colour(Rgb c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.r, c.g, c.b);
  return buffer;
}

std::string Points(const std::vector<ScenePoint>& points) {
  std::string out;
  for (const ScenePoint& p : points) {
    if (!out.empty()) out += ' ';
    out += Number(p.x) + "," + Number(p.y);
  }
  return out;
}

std::string Element(const ScenePath& path) {
  if (path.points.size() < 2) return "";
  std::string out = path.closed ? "<polygon" : "<polyline";
  out += " points=\"" + Points(path.points) + "\"";
  if (path.filled) {
    out += " fill=\"" + Colour(path.colour) + "\"";
    if (path.opacity < 1) out += " fill-opacity=\"" + Number(path.opacity) + "\"";
  } else {
    out += " fill=\"none\"";
  }
  if (path.width > 0) {
    out += " stroke=\"" + Colour(path.colour) + "\" stroke-width=\"" + Number(path.width) + "\"";
    if (!path.filled && path.opacity < 1) out += " stroke-opacity=\"" + Number(path.opacity) + "\"";
  }
  return out + "/>\n";
}

std::string Element(const SceneMarker& marker) {
  if (marker.shape == MarkerShape::kCircle)
    return "<circle cx=\"" + Number(marker.at.x) + "\" cy=\"" + Number(marker.at.y) + "\" r=\"" +
           Number(marker.radius) + "\" fill=\"" + Colour(marker.colour) + "\"/>\n";
  return "<polygon points=\"" + Points(MarkerOutline(marker)) + "\" fill=\"" +
         Colour(marker.colour) + "\"/>\n";
}

std::string Element(const SceneText& text) {
  static const char* const kAnchors[] = {"start", "middle", "end"};
  std::string out = "<text x=\"" + Number(text.at.x) + "\" y=\"" + Number(text.at.y) +
                    "\" font-size=\"" + Number(text.size) + "\"";
  if (text.anchor != TextAnchor::kStart)
    out += std::string(" text-anchor=\"") + kAnchors[static_cast<int>(text.anchor)] + "\"";
  if (text.bold) out += " font-weight=\"bold\"";
  if (text.vertical)
    out += " transform=\"rotate(-90 " + Number(text.at.x) + " " + Number(text.at.y) + ")\"";
  out += " fill=\"" + Colour(text.colour) + "\">" + Escaped(text.utf8) + "</text>\n";
  return out;
}

}  // namespace

std::string SceneSvg(const Scene& scene) {
  const std::string w = Number(scene.width), h = Number(scene.height);
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      w + "pt\" height=\"" + h + "pt\" viewBox=\"0 0 " + w + " " + h +
      "\" font-family=\"DejaVu Sans, sans-serif\" stroke-linejoin=\"round\">\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  for (const SceneGroup& group : scene.groups) {
    const std::string id = Escaped(group.name);
    if (group.clipped)
      out += "<clipPath id=\"clip-" + id + "\"><rect x=\"" + Number(group.clip.x) + "\" y=\"" +
             Number(group.clip.y) + "\" width=\"" + Number(group.clip.width) + "\" height=\"" +
             Number(group.clip.height) + "\"/></clipPath>\n";
    out += "<g id=\"" + id + "\"";
    if (group.clipped) out += " clip-path=\"url(#clip-" + id + ")\"";
    out += ">\n";
    for (const SceneItem& item : group.items)
      out += std::visit([](const auto& element) { return Element(element); }, item);
    out += "</g>\n";
  }
  return out + "</svg>\n";
}

}  // namespace korvelan
