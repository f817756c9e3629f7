#pragma once
// Where the PC's screen stands in the window, and how the mouse maps to the
// driver. The screen keeps the 4:3 shape of a PC monitor whatever the mode
// (so the 640 x 400 text mode has the tall pixels it had), centred in the
// window with black bands. Pure functions over sizes in pixels of the
// window's drawable ("output") area.

#include <cstdint>
#include <span>

namespace korvelan::window {

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Rect&) const = default;
};

// The largest 4:3 area centred in an output of `out_w` x `out_h` pixels
// (at least 1 x 1).
Rect FitScreen(int out_w, int out_h);

// The whole multiple of a `picture_w` x `picture_h` screen a window opens
// at on a desktop whose usable area is `usable_w` x `usable_h`: the largest
// that fits with room for the window's title bar (kTitleBarPx), at least 1.
// 2 for 640 x 480 on a 1280 x 1024 display, 1 on 1024 x 768.
inline constexpr int kTitleBarPx = 40;
int OpeningScale(int usable_w, int usable_h, int picture_w, int picture_h);

// The smallest rectangle of a `w` x `h` picture holding every pixel that
// differs between `before` and `after` (empty, w = h = 0, when none does),
// so that only that part is sent to the window again.
Rect ChangedRect(std::span<const uint32_t> before, std::span<const uint32_t> after, int w, int h);

// The whole multiples of a `src_w` x `src_h` picture that fit `area` (at
// least 1 each way): the picture is first enlarged by these with sharp
// pixels, then smoothed to the area, so that text stays crisp at any size.
void PrescaleFactors(const Rect& area, int src_w, int src_h, int& factor_x, int& factor_y);

// The source pixel under the output point (`x`, `y`) for a `src_w` x
// `src_h` picture shown in `area`; points outside the area give the
// nearest pixel of the edge.
void OutputToSource(const Rect& area, int src_w, int src_h, int x, int y, int& sx, int& sy);

// The output point at the centre of source pixel (`sx`, `sy`).
void SourceToOutput(const Rect& area, int src_w, int src_h, int sx, int sy, int& x, int& y);

// A mouse position in driver units. In text mode the driver counts 8 units
// per cell both ways (a 640 x 200 space): cell (column c, row r), from 0,
// is x = 8 c, y = 8 r. In graphics mode it counts screen pixels, in the
// space the program gave it (`space_w` x `space_h`).
struct DriverPoint {
  int x = 0;
  int y = 0;
  bool operator==(const DriverPoint&) const = default;
};

// The driver position for output point (`x`, `y`).
DriverPoint OutputToDriver(const Rect& area, bool graphics, int space_w, int space_h, int x, int y);

// The output point that shows driver position `p` (the centre of its cell
// in text mode), to put the host's pointer where the program put the mouse.
void DriverToOutput(const Rect& area, bool graphics, int space_w, int space_h, DriverPoint p,
                    int& x, int& y);

}  // namespace korvelan::window
