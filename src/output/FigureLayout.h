#pragma once
// A figure laid out on its page: the frames of its panels, their axes, and
// the scene its writers draw. Pure: the width of a text is asked of the
// caller (the writers measure with the font they draw with).

#include <functional>
#include <optional>
#include <string>

#include "output/Figure.h"
#include "output/FigureScene.h"
#include "output/FigureTicks.h"

namespace korvelan {

// The width of a line of text in page units at a size in page units.
using TextWidth = std::function<double(const std::string& utf8, double size, bool bold)>;

// The page in its own units: pixels for PNG, points for PDF and SVG, with
// how many of them make a typographic point.
struct FigurePage {
  double width = 0, height = 0;
  double units_per_point = 1;
  bool vector = false;  // smooth curves need more samples than pixels
};

struct FigurePanel {
  SceneRect frame;
  FigureAxis x, y;
  // A data point's place on the page (y downwards).
  ScenePoint ToPage(double data_x, double data_y) const;
};

struct FigureLayout {
  FigurePanel main;
  std::optional<FigurePanel> residuals;
  std::optional<SceneRect> legend;
  Scene scene;
};

struct FigureLaidOut {
  FigureStatus status = FigureStatus::kOk;
  std::string message;
  FigureLayout layout;
};

// The page of a figure in a format; kBadSize (with its message) when the
// size does not fit the format or is out of reason.
FigureStatus PageOf(const Figure& figure, FigureFormat format, FigurePage& page,
                    std::string& message);

FigureLaidOut LayoutFigure(const Figure& figure, const FigurePage& page,
                           const TextWidth& text_width);

}  // namespace korvelan
