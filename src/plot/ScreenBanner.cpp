#include "plot/ScreenBanner.h"

#include <string_view>

namespace korvelan {

namespace {

// The picture, row by row as it appears on the screen ('#' a set pixel): the
// product name between two waves, over a dotted rule.
// clang-format off
constexpr std::string_view kBannerArt[kBannerRows] = {
    ".....######......................##......##....######....########....##......##..##########..##............######....##......##.......................######....",
    "...###....###....................##....##....##......##..##......##..##......##..##..........##..........##......##..####....##.....................###....###..",
    ".###........##...................##..##......##......##..##......##..##......##..##..........##..........##......##..##..##..##....................##........###",
    "##...........###...........#.....####........##......##..########....##......##..########....##..........##########..##..##..##.....##...........###...........#",
    "...............##........###.....##..##......##......##..##..##........##..##....##..........##..........##......##..##....####......###........##..............",
    "................###....###.......##....##....##......##..##....##......##..##....##..........##..........##......##..##......##........###....###...............",
    "..................######.........##......##....######....##......##......##......##########..##########..##......##..##......##..........######.................",
    "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.",
};
// clang-format on

static_assert(kBannerArt[0].size() == kBannerColumns && kBannerArt[7].size() == kBannerColumns);

constexpr std::array<uint16_t, kBannerColumns * kBannerRows> ColumnsFromArt() {
  std::array<uint16_t, kBannerColumns * kBannerRows> words{};
  for (int column = 0; column < kBannerColumns; ++column)
    for (int row = 0; row < kBannerRows; ++row)
      words[static_cast<size_t>(column * kBannerRows + row)] =
          kBannerArt[row][static_cast<size_t>(column)] == '#' ? 1 : 0;
  return words;
}

}  // namespace

const std::array<uint16_t, kBannerColumns* kBannerRows> kScreenBanner = ColumnsFromArt();

}  // namespace korvelan
