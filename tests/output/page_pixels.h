#pragma once
// Looking at a page in tests: its dots by page line and column, and the
// whole page as a picture.

#include <string>
#include <vector>

#include "output/PageImage.h"

namespace korvelan {

// The 680 page lines of 800 columns, line 0 (above band 1) always blank:
// line[r][c - 1] is true where page line r has a dot in column c. Page line
// r > 0 is dot k = (r - 1) % 7 + 1 of band (r - 1) / 7 + 1.
using PageDots = std::vector<std::vector<bool>>;

inline PageDots ComputePageDots(PageImage& page) {
  PageDots dots(kPageBands * kBandDots + 1, std::vector<bool>(kPageColumns, false));
  page.PreparePageTexts();
  for (int band = 1; band <= kPageBands; ++band) {
    page.PrepareBand(band);
    for (int column = 1; column <= kPageColumns; ++column) {
      const uint8_t cell = page.PageByte(band, column);
      for (int k = 1; k <= kBandDots; ++k)
        if (cell & (0x40 >> (k - 1)))
          dots[static_cast<size_t>(kBandDots * (band - 1) + k)][static_cast<size_t>(column - 1)] =
              true;
    }
  }
  return dots;
}

// The page as printed, as a binary PBM (P4) file, dots black.
inline std::string PageToPbm(const PageDots& dots) {
  const size_t width = dots[0].size();
  std::string pbm = "P4\n" + std::to_string(width) + " " + std::to_string(dots.size()) + "\n";
  for (const std::vector<bool>& line : dots)
    for (size_t byte = 0; byte < (width + 7) / 8; ++byte) {
      unsigned bits = 0;
      for (size_t bit = 0; bit < 8 && byte * 8 + bit < width; ++bit)
        if (line[byte * 8 + bit]) bits |= 0x80u >> bit;
      pbm.push_back(static_cast<char>(bits));
    }
  return pbm;
}

}  // namespace korvelan
