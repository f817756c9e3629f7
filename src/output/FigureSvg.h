#pragma once
// A figure's scene as an SVG document of plain elements: every label a
// <text> (readers search and restyle them), every layer a <g> named after
// it, sizes in points.

#include <string>

#include "output/FigureScene.h"

namespace korvelan {

std::string SceneSvg(const Scene& scene);

}  // namespace korvelan
