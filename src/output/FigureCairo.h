#pragma once
// A figure's scene drawn by cairo, anti-aliased, in DejaVu Sans, on white:
// a PNG of the scene's pixels or a one-page PDF of its points, into bytes
// through cairo's stream surfaces.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/FigureScene.h"

namespace korvelan {

// False (bytes left empty) when cairo reports a failure. The PNG records
// its resolution, `dpi`.
bool DrawScenePng(const Scene& scene, double dpi, std::vector<uint8_t>& bytes);
bool DrawScenePdf(const Scene& scene, std::vector<uint8_t>& bytes);

// Measures texts in the font the scene is drawn with.
class CairoTextMeter {
 public:
  CairoTextMeter();
  ~CairoTextMeter();
  CairoTextMeter(const CairoTextMeter&) = delete;
  CairoTextMeter& operator=(const CairoTextMeter&) = delete;
  double Width(const std::string& utf8, double size, bool bold) const;

 private:
  struct Cairo;
  std::unique_ptr<Cairo> cairo_;
};

// Gives back the font caches of cairo and fontconfig once a figure is out,
// so that a leak checker sees nothing left behind.
void ReleaseFontCaches();

}  // namespace korvelan
