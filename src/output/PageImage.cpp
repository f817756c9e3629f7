#include "output/PageImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "output/PageBanner.h"
#include "output/PageFont.h"
#include "ui/NumberDisplay.h"

namespace korvelan {

namespace {

// Bands of the frame: band 13 holds the YMin axis' line under the frame,
// bands 14..93 the graph, band 94 the line of the far end.
constexpr int kFirstGraphBand = 14;
constexpr int kLastGraphBand = 93;
constexpr int kBandsPerGraduation = 10;
// Dot rows from the top of the page to XMin, dot rows per graduation of x,
// dot columns per graduation of y.
constexpr double kXMinDotRow = 98;
constexpr double kDotsPerXStep = 70;
constexpr double kColumnsPerYStep = 172.75;
constexpr double kYMinColumn = 59;
// The interior y graduations, where the grid crosses stand.
constexpr int kCrossColumns[] = {232, 405, 577};
constexpr int kYGraduationColumns[] = {60, 232, 405, 577, 750};
// The bands of the x graduations' ticks left of the frame.
constexpr bool IsXTickBand(int band) {
  return band >= 13 && band <= 83 && band % kBandsPerGraduation == 3;
}
constexpr bool IsCrossBand(int band) {
  return band >= 23 && band <= 83 && band % kBandsPerGraduation == 3;
}

// Samples of the curve beyond this magnitude have no value; below the other
// they count as 0.
constexpr double kHugeValue = 1E30;
constexpr double kTinyValue = 1E-30;

// Marker arms reach 3 dots from the centre, grid cross arms 1 dot.
constexpr int kMarkerArm = 3;
constexpr int kCrossArm = 1;
constexpr int kMarkerReach = 4;  // how far a marker widens the band's columns

// Truncation toward zero into the range the 16-bit rows and columns hold;
// anything further out (or not a number) lies well off the page anyway.
int16_t TruncToPage(double v) {
  constexpr double kLimit = 30000;
  if (!(v > -kLimit)) return static_cast<int16_t>(-kLimit);
  if (v > kLimit) return static_cast<int16_t>(kLimit);
  return static_cast<int16_t>(std::trunc(v));
}

// The texts a character rule can print.
enum class PageText {
  kAxisX,      // "AXE X    " or "AXE X *10"
  kAxisY,      // "AXE Y    " or "AXE Y *10"
  kExponentX,  // the decimal text of XExponent, when neither 0 nor 1
  kExponentY,
  kYLabel,  // index 0..4
  kXLabel,  // index 0..8
  kTitle,
  kSubtitle,
  kCoefficient,  // index 0..5
};

// A character rule: in bands first..last, columns column..column + 5 show
// character (band - char_base) of the text, byte (column - first column + 1)
// of its glyph. Later rules replace earlier ones, as on the page.
struct TextPlacement {
  int first_band, last_band, column;
  PageText text;
  int index;
  int char_base;
};

// clang-format off
constexpr TextPlacement kTextPlacements[] = {
    {80, 88, 16, PageText::kAxisX, 0, 79},
    {1, 9, 780, PageText::kAxisY, 0, 0},
    {89, 91, 22, PageText::kExponentX, 0, 88},
    {10, 12, 786, PageText::kExponentY, 0, 9},
    // The y labels beside the y graduations (tick column minus 3 to plus 2).
    {7, 11, 57, PageText::kYLabel, 0, 6},
    {7, 11, 229, PageText::kYLabel, 1, 6},
    {7, 11, 402, PageText::kYLabel, 2, 6},
    {7, 11, 574, PageText::kYLabel, 3, 6},
    {7, 11, 747, PageText::kYLabel, 4, 6},
    // The x labels beside the x graduations.
    {11, 15, 40, PageText::kXLabel, 0, 10},
    {21, 25, 40, PageText::kXLabel, 1, 20},
    {31, 35, 40, PageText::kXLabel, 2, 30},
    {41, 45, 40, PageText::kXLabel, 3, 40},
    {51, 55, 40, PageText::kXLabel, 4, 50},
    {61, 65, 40, PageText::kXLabel, 5, 60},
    {71, 75, 40, PageText::kXLabel, 6, 70},
    {81, 85, 40, PageText::kXLabel, 7, 80},
    {91, 95, 40, PageText::kXLabel, 8, 90},
    // The title's two lines, the subtitle, the coefficients in two columns.
    {20, 74, 785, PageText::kTitle, 0, 19},
    {20, 74, 775, PageText::kTitle, 0, -36},
    {20, 41, 795, PageText::kSubtitle, 0, 19},
    {20, 34, 765, PageText::kCoefficient, 0, 19},
    {40, 54, 765, PageText::kCoefficient, 1, 39},
    {60, 74, 765, PageText::kCoefficient, 2, 59},
    {20, 34, 755, PageText::kCoefficient, 3, 19},
    {40, 54, 755, PageText::kCoefficient, 4, 39},
    {60, 74, 755, PageText::kCoefficient, 5, 59},
};
// clang-format on

// Character `position` (1-based) of a text, 0 past its end.
uint8_t CharAt(std::string_view text, int position) {
  if (position < 1 || position > static_cast<int>(text.size())) return 0;
  return static_cast<uint8_t>(text[static_cast<size_t>(position - 1)]);
}
template <size_t N>
uint8_t CharAt(const std::array<uint8_t, N>& text, int position) {
  if (position < 1 || position > static_cast<int>(N)) return 0;
  return text[static_cast<size_t>(position - 1)];
}

// Copies `text` into a field from `first` (1-based), as far as the field goes.
template <size_t N>
void Store(std::array<uint8_t, N>& field, std::string_view text, size_t first = 1) {
  for (size_t i = 0; i < text.size() && first - 1 + i < N; ++i)
    field[first - 1 + i] = static_cast<uint8_t>(text[i]);
}

// A graduation value with one decimal in a field of 5, as the screen's
// labels are written, only wider.
std::string PageLabel(double value) {
  constexpr size_t kWidth = 5;
  std::string text = GraduationLabel(value);
  if (text.size() < kWidth) text.insert(0, kWidth - text.size(), ' ');
  return text;
}

bool ShowsExponent(int16_t exponent) {
  return exponent != 0 && exponent != 1;
}

}  // namespace

PageImage::PageImage(const PlotScale& scale, const PlotInput& input, PlotFunction function)
    : scale_(scale), input_(input), function_(std::move(function)) {}

void PageImage::PreparePageTexts() {
  texts_ = PageTexts{};
  for (size_t j = 0; j < texts_.x_labels.size(); ++j)
    Store(texts_.x_labels[j],
          PageLabel(scale_.XMin / scale_.XPower + static_cast<double>(j) * scale_.XMantissa));
  for (size_t j = 0; j < texts_.y_labels.size(); ++j)
    Store(texts_.y_labels[j],
          PageLabel(scale_.YMin / scale_.YPower + static_cast<double>(j) * scale_.YMantissa));

  const bool function_mode = input_.plot_function_mode == 1;
  if (input_.has_coefficients && function_mode) {
    const size_t count = std::min(input_.coefficients.size(), texts_.coefficients.size());
    for (size_t slot = 0; slot < count; ++slot) {
      texts_.coefficients[slot][0] = static_cast<uint8_t>('A' + slot);
      texts_.coefficients[slot][1] = '=';
      Store(texts_.coefficients[slot],
            FormatReal(input_.coefficients[slot], input_.exponent_display), 3);
    }
  }

  if (input_.has_function && function_mode) {
    // Characters 1..50 of the formula after "F(X)=", 51..100 on the second
    // line, 5 positions further so that they stand under the first ones.
    constexpr size_t kLineLength = 50;
    std::string_view formula = input_.formula_text;
    Store(texts_.title, "F(X)=");
    Store(texts_.title, formula.substr(0, kLineLength), 6);
    if (formula.size() > kLineLength)
      Store(texts_.title, formula.substr(kLineLength, kLineLength), 61);
  }

  if (input_.fit_accepted && function_mode)
    Store(texts_.subtitle, "DISTANCE=" + FormatReal(input_.fit_distance, input_.exponent_display));
  else if (input_.plot_function_mode == 0)
    Store(texts_.subtitle, "  LISSAGE DES POINTS  ");
}

void PageImage::PrepareBand(int band) {
  band_ = PageBand{};
  band_.band = band;
  const double x_step = scale_.XStep;
  const double y_step = scale_.YStep;

  // Eight samples half a dot row apart from the band's dot rows, so that two
  // neighbours bracket each of its 7 dot rows.
  const bool has_curve = input_.has_function || input_.plot_function_mode == 0;
  if (has_curve && band >= kFirstGraphBand && band <= kLastGraphBand) {
    double x = scale_.XMin + (band - kFirstGraphBand) / 10.0 * x_step - x_step / 140;
    for (size_t k = 1; k <= 8; ++k, x += x_step / kDotsPerXStep) {
      int16_t error = 0;
      double v = function_(x, error);
      if (error != 0 || !std::isfinite(v) || std::fabs(v) > kHugeValue) continue;
      if (std::fabs(v) < kTinyValue) v = 0;
      const double e = v - scale_.YMin;
      int16_t column;
      if (e > 4 * y_step)
        column = kPageFrameRight;
      else if (e <= 0)
        column = kPageFrameLeft;
      else
        column = TruncToPage(e * kColumnsPerYStep / y_step + kYMinColumn);
      band_.curve_columns[k] = column;
      band_.column_min = std::min(band_.column_min, column);
      band_.column_max = std::max(band_.column_max, column);
    }
  }

  // The points whose marker may reach the band; they are not clipped here.
  const double x0 = scale_.XMin + (band - kFirstGraphBand) / 10.0 * x_step;
  const size_t points = std::min(
      {input_.point_x.size(), input_.point_y.size(), static_cast<size_t>(PageBand::kMaxMarkers)});
  for (size_t i = 0; i < points; ++i) {
    const double px = input_.point_x[i];
    const double py = input_.point_y[i];
    if (!(x0 - 4.0 / 70 * x_step <= px && px <= x0 + 11.0 / 70 * x_step)) continue;
    PageMark& m = band_.markers[static_cast<size_t>(band_.marker_count++)];
    m.row = TruncToPage((px - scale_.XMin) * kDotsPerXStep / x_step + kXMinDotRow);
    m.column = TruncToPage((py - scale_.YMin) * kColumnsPerYStep / y_step + kYMinColumn);
    band_.column_max = std::max<int16_t>(band_.column_max, m.column + kMarkerReach);
    band_.column_min = std::min<int16_t>(band_.column_min, m.column - kMarkerReach);
  }

  if (IsCrossBand(band))
    for (int column : kCrossColumns)
      band_.crosses[static_cast<size_t>(band_.cross_count++)] = {
          static_cast<int16_t>(kBandDots * band + 5), static_cast<int16_t>(column)};
}

uint8_t PageImage::CharacterOf(int text, int index, int position) const {
  const size_t i = static_cast<size_t>(index);
  switch (static_cast<PageText>(text)) {
    case PageText::kAxisX:
      return CharAt(scale_.XExponent == 0 ? "AXE X    " : "AXE X *10", position);
    case PageText::kAxisY:
      return CharAt(scale_.YExponent == 0 ? "AXE Y    " : "AXE Y *10", position);
    case PageText::kExponentX:
      return CharAt(std::to_string(scale_.XExponent), position);
    case PageText::kExponentY:
      return CharAt(std::to_string(scale_.YExponent), position);
    case PageText::kYLabel:
      return CharAt(texts_.y_labels[i], position);
    case PageText::kXLabel:
      return CharAt(texts_.x_labels[i], position);
    case PageText::kTitle:
      return CharAt(texts_.title, position);
    case PageText::kSubtitle:
      return CharAt(texts_.subtitle, position);
    case PageText::kCoefficient:
      return CharAt(texts_.coefficients[i], position);
  }
  return 0;
}

uint8_t PageImage::PageByte(int band, int column) const {
  uint8_t byte = 0;
  const bool across_frame = column >= kPageFrameLeft && column <= kPageFrameRight;
  // The frame: its two long sides, the line under it with the y graduations,
  // the line of its far end, the x graduations' ticks.
  if (band >= kFirstGraphBand && band <= kLastGraphBand &&
      (column == kPageFrameLeft || column == kPageFrameRight))
    byte = 0x7F;
  if (band == kFirstGraphBand - 1 && across_frame) {
    byte = 0x01;
    for (int c : kYGraduationColumns)
      if (c == column) byte = 0x07;
  }
  if (band == kLastGraphBand + 1 && across_frame) byte = 0x40;
  if (column == 58 || column == 59) {
    if (IsXTickBand(band)) byte = 0x01;
    if (band == kLastGraphBand + 1) byte = 0x40;
  }
  // The signature block.
  const int banner_band = band - kPageBannerFirstBand + 1;
  if (banner_band >= 1 && banner_band <= kPageBannerBands && column >= 1 &&
      column <= kPageBannerColumns)
    byte = PageBannerByte(banner_band, column);
  // The texts.
  for (const TextPlacement& p : kTextPlacements) {
    if (band < p.first_band || band > p.last_band) continue;
    if (column < p.column || column >= p.column + kPageGlyphWidth) continue;
    if (p.text == PageText::kExponentX && !ShowsExponent(scale_.XExponent)) continue;
    if (p.text == PageText::kExponentY && !ShowsExponent(scale_.YExponent)) continue;
    const uint8_t code = CharacterOf(static_cast<int>(p.text), p.index, band - p.char_base);
    byte = PageFontByte(code, column - p.column + 1);
  }
  // Inside the frame, what is still blank shows the curve and the markers.
  if (byte == 0 && band >= kFirstGraphBand && band <= kLastGraphBand && column > kPageFrameLeft &&
      column < kPageFrameRight)
    byte = CurveAndMarkers(band, column);
  return byte;
}

uint8_t PageImage::CurveAndMarkers(int band, int column) const {
  if (band != band_.band) return 0;
  bool by_cross = false;
  for (int c : kCrossColumns) by_cross = by_cross || std::abs(column - c) <= kCrossArm;
  if ((column < band_.column_min || column > band_.column_max) && !by_cross) return 0;

  // A mark is a plus sign: its column over `arm` dot rows either side, its
  // dot row over `arm` columns either side.
  auto hits = [column](const PageMark& m, int d, int arm) {
    return (m.column == column && std::abs(m.row - d) <= arm) ||
           (m.row == d && std::abs(m.column - column) <= arm);
  };
  uint8_t byte = 0;
  for (size_t k = 1; k <= kBandDots; ++k) {
    const uint8_t bit = static_cast<uint8_t>(0x40 >> (k - 1));
    const int d = kBandDots * band + static_cast<int>(k) - 1;
    // Between two samples with a value, the curve is a run of dots on one
    // dot row.
    const int w1 = band_.curve_columns[k], w2 = band_.curve_columns[k + 1];
    if (w1 != 0 && w2 != 0 && column >= std::min(w1, w2) && column <= std::max(w1, w2)) {
      byte |= bit;
      continue;
    }
    bool marked = false;
    for (int i = 0; i < band_.marker_count && !marked; ++i)
      marked = hits(band_.markers[static_cast<size_t>(i)], d, kMarkerArm);
    for (int i = 0; i < band_.cross_count && !marked; ++i)
      marked = hits(band_.crosses[static_cast<size_t>(i)], d, kCrossArm);
    if (marked) byte |= bit;
  }
  return byte;
}

}  // namespace korvelan
