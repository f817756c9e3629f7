#pragma once
// The signature block of the printed page: 29 bands of 21 cell bytes,
// printed in bands 20..48 and columns 1..21, at the bottom left of the
// landscape picture the page shows once turned.

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvelan {

inline constexpr int kPageBannerBands = 29;
inline constexpr int kPageBannerColumns = 21;
inline constexpr int kPageBannerFirstBand = 20;

extern const std::array<std::array<uint8_t, kPageBannerColumns>, kPageBannerBands> kPageBanner;

// The cell byte of banner band `band` (1..29) in column `column` (1..21).
inline uint8_t PageBannerByte(int band, int column) {
  return kPageBanner[static_cast<std::size_t>(band - 1)][static_cast<std::size_t>(column - 1)];
}

}  // namespace korvelan
