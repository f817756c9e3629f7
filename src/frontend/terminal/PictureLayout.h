#pragma once
// Where and how large the 640 x 480 graphics screen is shown on a terminal,
// and how the framebuffer is brought to the resolution the picture is drawn
// at. Pure functions.

#include <cstdint>
#include <string>
#include <vector>

namespace korvelan::term {

// A rectangle of terminal cells, 0-based origin.
struct PictureLayout {
  int column = 0;
  int row = 0;
  int width_cells = 0;
  int height_cells = 0;
};

// The largest rectangle of `columns` x `rows` cells (centred) that shows a
// picture of `width_px` x `height_px` undistorted, for cells `cell_width_px`
// x `cell_height_px` large. At least 1 x 1.
PictureLayout FitPicture(int columns, int rows, int cell_width_px, int cell_height_px, int width_px,
                         int height_px);

// The largest rectangle of `columns` x `rows` cells (centred) in the shape of
// the PC's 80 x 25 text screen: the mosaic stands where a PC monitor showed
// the graphics screen, over the same cells as the text screen, so the texts
// of the graph keep the cells they were written in. At least 1 x 1.
PictureLayout ScreenShapeLayout(int columns, int rows);

// The framebuffer pixel under terminal cell (`column`, `row`), both 0-based,
// for a picture of `width_px` x `height_px` in `layout` (the cell's centre;
// cells outside the picture give its nearest edge).
void CellToPixel(const PictureLayout& layout, int column, int row, int width_px, int height_px,
                 int& x, int& y);

// `pixels` (one palette index per pixel, `width` x `height`) brought to
// `out_width` x `out_height`. Shrinking keeps the brightest pixel of each
// block, so the one-pixel lines of a plot survive; growing repeats pixels.
std::vector<uint8_t> ScalePixels(const std::vector<uint8_t>& pixels, int width, int height,
                                 int out_width, int out_height);

// Palette indices as RGBA bytes (opaque).
std::vector<uint8_t> PixelsToRgba(const std::vector<uint8_t>& pixels);

// One character cell of a mosaic: a braille character (U+2800 + the bits of
// its lit dots) in the colour of its brightest dot, on black.
struct MosaicCell {
  char32_t glyph = U'\u2800';
  uint8_t colour = 0;  // palette index
};

// The mosaic of `dots`, a picture of 2 x 4 dots per cell for `columns` x
// `rows` cells (as ScalePixels makes it): a dot is lit when not black.
std::vector<MosaicCell> BrailleMosaic(const std::vector<uint8_t>& dots, int columns, int rows);

// The sequence that moves the terminal's cursor to cell `row`, `column`
// (0-based).
std::string CursorTo(int row, int column);

// The red, green and blue of VGA palette entry `index` (0-15), packed 0xRRGGBB.
uint32_t VgaColour(uint8_t index);

}  // namespace korvelan::term
