#pragma once
// The page the printer dump and the bitmap export both produce, computed
// cell by cell rather than copied from the screen. It is made for a
// dot-matrix head: 97 bands from the top of the paper, each 800 dot columns
// wide and 7 dots high; a cell (band, column) is one byte whose bits 6..0 are
// the dots of that column, bit 6 the uppermost. The graph lies sideways:
// columns carry y (column 60 is YMin, 750 YMax), bands carry x (band 14
// starts at XMin, 10 bands per graduation), and text runs down the page one
// character per band; turned a quarter turn counter-clockwise the page reads
// as a landscape graph.
//
// The page is pure over its scale, its PlotInput (what it shows of the
// program's data, filled by the caller) and the plotted function. Use:
// PreparePageTexts once, then for each band PrepareBand before asking that
// band's cells (in any column order).

#include <array>
#include <cstddef>
#include <cstdint>

#include "plot/PlotDrawing.h"
#include "plot/PlotInput.h"
#include "plot/PlotScale.h"

namespace korvelan {

inline constexpr int kPageBands = 97;
inline constexpr int kPageColumns = 800;
inline constexpr int kBandDots = 7;
inline constexpr int kPageFrameLeft = 60;    // the column of YMin
inline constexpr int kPageFrameRight = 750;  // the column of YMax

// The texts of a page: each position holds a character code, 0 printing
// blank (and standing for a position past the end of a text).
struct PageTexts {
  static constexpr int kLabelLength = 6;
  static constexpr int kCoefficientLength = 15;
  static constexpr int kTitleLength = 110;
  static constexpr int kSubtitleLength = 22;
  using Label = std::array<uint8_t, kLabelLength>;
  std::array<Label, 9> x_labels{};                                        // graduation values of x
  std::array<Label, 5> y_labels{};                                        // graduation values of y
  std::array<std::array<uint8_t, kCoefficientLength>, 6> coefficients{};  // "A=" .. "F="
  std::array<uint8_t, kTitleLength> title{};        // "F(X)=" and the formula, on two lines
  std::array<uint8_t, kSubtitleLength> subtitle{};  // fit distance or smoothing title
};

// A point marker or a grid cross of a band: its dot row and its column.
struct PageMark {
  int16_t row = 0;
  int16_t column = 0;
};

// What PrepareBand works out for one band.
struct PageBand {
  static constexpr int kMaxMarkers = 100;
  static constexpr int kMaxCrosses = 3;
  int band = 0;
  // The curve's column at the band's 8 samples, W[1..8] (W[0] unused); 0 is a
  // sample without a value.
  std::array<int16_t, 9> curve_columns{};
  // The columns within which anything of the curve or of a marker lies.
  int16_t column_min = kPageFrameRight;
  int16_t column_max = kPageFrameLeft;
  std::array<PageMark, kMaxMarkers> markers{};
  int marker_count = 0;
  std::array<PageMark, kMaxCrosses> crosses{};
  int cross_count = 0;
};

class PageImage {
 public:
  // The page of `input` for `scale`; the curve comes from `function`. The
  // scale and what the input points to are only read, and must outlive the
  // page.
  PageImage(const PlotScale& scale, const PlotInput& input, PlotFunction function);

  // The labels, coefficients, title and subtitle, once per page.
  void PreparePageTexts();
  // The curve samples, markers and crosses of `band` (1..97).
  void PrepareBand(int band);
  // The cell byte of `band` (1..97) in `column` (1..800); the band must be
  // the one prepared last for its curve and markers to show.
  uint8_t PageByte(int band, int column) const;

  const PageTexts& Texts() const { return texts_; }
  const PageBand& Band() const { return band_; }

 private:
  uint8_t CharacterOf(int text, int index, int position) const;
  uint8_t CurveAndMarkers(int band, int column) const;

  const PlotScale& scale_;
  PlotInput input_;
  PlotFunction function_;
  PageTexts texts_;
  PageBand band_;
};

}  // namespace korvelan
