#pragma once
// The graph as a monochrome Windows bitmap, "KORVELAN.BMP" in the current
// directory of the data drive: the page composed whole in memory, then
// written in one pass, in the horizontal layout (a landscape picture of
// 1359 x 800 pixels) or the vertical one (the page as printed, 799 x 1360).

#include <string>

namespace korvelan {

// The file's name on the data drive: "C:KORVELAN.BMP" for drive C.
inline constexpr char kBitmapFileName[] = "KORVELAN.BMP";

// Exports the page for the current plot scale. `layout` is 'H' or 'V';
// `from_viewer` says that the graphics screen of the viewer is up (progress
// is drawn there, and a failure is reported on the text screen before
// graphics mode comes back). Not enough memory, a drive that cannot be
// written or too little space on it are reported and leave no new file
// behind; so does a write that fails on the way. An old KORVELAN.BMP is
// replaced only by a complete new one. The raster is released on every
// path.
void ExportBitmap(char layout, bool from_viewer);

// The same file's bytes, composed in memory for the current plot scale and
// written nowhere (the batch plot puts them in a host file); false when the
// raster cannot be had.
bool ComposeBitmapFile(char layout, std::string& bytes);

// Main-menu commands 603 ('H') and 602 ('V'): ask for confirmation, then
// export with the automatic scale of the point table.
void BitmapCommand(char layout);
void BitmapHorizontalCommand();  // 603
void BitmapVerticalCommand();    // 602

}  // namespace korvelan
