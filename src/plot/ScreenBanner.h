#pragma once
// The signature banner drawn under the plot: 160 columns of 8 one-bit
// pixels, stored column after column, 8 words (0 or 1) per column, top first.

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvelan {

inline constexpr int kBannerColumns = 160;
inline constexpr int kBannerRows = 8;

extern const std::array<uint16_t, kBannerColumns * kBannerRows> kScreenBanner;

// The pixel of the banner at column `column`, row `row` (top row 0).
inline bool BannerPixel(int column, int row) {
  return kScreenBanner[static_cast<size_t>(column * kBannerRows + row)] != 0;
}

}  // namespace korvelan
