#pragma once
// The look of a figure, in typographic points: text sizes, line widths,
// spacing, and the colour and marker of each data set in turn.

#include <array>
#include <cstddef>

#include "output/FigureScene.h"

namespace korvelan::figure_style {

constexpr double kTickTextPt = 10;
constexpr double kLabelTextPt = 11;
constexpr double kTitleTextPt = 12;
constexpr double kLegendTextPt = 9;
constexpr double kPaddingPt = 6;
constexpr double kTickLengthPt = 4;
constexpr double kFrameWidthPt = 0.8;
constexpr double kCurveWidthPt = 1.5;
constexpr double kErrorBarWidthPt = 0.8;
constexpr double kZeroLineWidthPt = 0.8;
constexpr double kMarkerRadiusPt = 3;
// The residual panel's share of the height the panels have.
constexpr double kResidualShare = 0.28;
// Shading of the bands: the prediction band lighter than the confidence one.
constexpr double kConfidenceOpacity = 0.28;
constexpr double kPredictionOpacity = 0.13;

constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kZeroLine{128, 128, 128};
constexpr Rgb kLegendBorder{160, 160, 160};
constexpr Rgb kPaper{255, 255, 255};

struct SeriesLook {
  Rgb colour;
  MarkerShape marker;
};

// Colours that stay apart for the colour-blind and in grey, each with its
// own marker shape.
constexpr std::array<SeriesLook, 8> kSeriesLooks{{
    {{31, 119, 180}, MarkerShape::kCircle},
    {{255, 127, 14}, MarkerShape::kSquare},
    {{44, 160, 44}, MarkerShape::kTriangleUp},
    {{214, 39, 40}, MarkerShape::kDiamond},
    {{148, 103, 189}, MarkerShape::kTriangleDown},
    {{140, 86, 75}, MarkerShape::kCircle},
    {{227, 119, 194}, MarkerShape::kSquare},
    {{23, 190, 207}, MarkerShape::kTriangleUp},
}};

inline const SeriesLook& LookOf(size_t series) {
  return kSeriesLooks[series % kSeriesLooks.size()];
}

}  // namespace korvelan::figure_style
