#pragma once
// The terminal's pictures (PicturePainter.h) are drawn by libchafa in the
// module korvelan-picture.so, behind this table: the painter loads it the
// first time it shows the graphics screen (platform/ModuleLoader.h).

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/terminal/PicturePainter.h"

namespace korvelan::term {

inline constexpr char kPictureModuleFile[] = "korvelan-picture.so";
inline constexpr char kChafaModuleEntry[] = "korvelan_chafa_module";
// Changes with the table's layout or the types it passes.
inline constexpr int kChafaModuleVersion = 1;

// chafa's description of the terminal and the symbols of the mosaics.
struct ChafaPainter;

struct ChafaModule {
  ChafaPainter* (*new_painter)();
  void (*free_painter)(ChafaPainter*);
  // What PicturePainter::Render gives.
  std::string (*render)(ChafaPainter*, const std::vector<uint8_t>& pixels, int width, int height,
                        const PictureLayout& layout, const PictureTarget& target, bool clear_first);
};

}  // namespace korvelan::term
