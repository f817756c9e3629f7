#pragma once
// The progress of a bitmap export: on the text screen two bars of 48
// characters on rows 20 (the page composed band by band) and 21 (the rows
// written); on the graphics screen two small boxes of 100 pixels at the top
// right corner filled by vertical lines.

#include "output/PageRaster.h"

namespace korvelan {

class BitmapProgress {
 public:
  explicit BitmapProgress(bool on_graphics) : on_graphics_(on_graphics) {}

  // The empty bar of the composition (bar 0) or of the writing (bar 1).
  void Frame(int bar);
  // Band `band` (1..97) composed.
  void Band(int band);
  // Raster row `i` (0-based, in writing order) written.
  void Row(BitmapLayout layout, int i);

 private:
  bool on_graphics_;
};

}  // namespace korvelan
