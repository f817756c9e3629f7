#pragma once
// The graphics screen: the subset of the BGI graphics library the program
// calls, over a 640 x 480 framebuffer (what automatic detection gives on a
// VGA). Pixels count from 0 to GetMaxX / GetMaxY, y downward. Everything is
// drawn in the default colour (white, 15) on black; text uses the default
// 8 x 8 bitmap font (drawn by this project), scaled by the character size.
//
// Drivers and fonts are "registered" by name, as the program links them in;
// a test can make one registration fail, or take the adapter away, to see
// the program's reaction. Graph is a plain object: it needs no Machine.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GraphRecorder.h"

namespace korvelan {

namespace bgi {
// GraphResult codes.
inline constexpr int grOk = 0;
inline constexpr int grNoInitGraph = -1;
inline constexpr int grNotDetected = -2;
inline constexpr int grFileNotFound = -3;
inline constexpr int grInvalidDriver = -4;
inline constexpr int grNoLoadMem = -5;
inline constexpr int grInvalidMode = -10;
inline constexpr int grError = -11;
inline constexpr int grInvalidFont = -13;
inline constexpr int grInvalidFontNum = -14;
// PutImage operations.
inline constexpr int CopyPut = 0;
inline constexpr int XORPut = 1;
inline constexpr int OrPut = 2;
inline constexpr int AndPut = 3;
inline constexpr int NotPut = 4;
// Text justification and direction.
inline constexpr int LeftText = 0;
inline constexpr int CenterText = 1;
inline constexpr int RightText = 2;
inline constexpr int BottomText = 0;
inline constexpr int TopText = 2;
inline constexpr int HorizDir = 0;
// Fonts: the default bitmap font and the four stroked fonts.
inline constexpr int DefaultFont = 0;
inline constexpr int TriplexFont = 1;
inline constexpr int SmallFont = 2;
inline constexpr int SansSerifFont = 3;
inline constexpr int GothicFont = 4;
// Drivers and modes.
inline constexpr int Detect = 0;
inline constexpr int CGA = 1;
inline constexpr int HercMono = 7;
inline constexpr int ATT400 = 8;
inline constexpr int VGA = 9;
inline constexpr int PC3270 = 10;
inline constexpr int VGAHi = 2;
}  // namespace bgi

class Graph {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr uint8_t kWhite = 15;

  Graph();

  // Registration of a linked driver ("CGA", "EGA/VGA", "Herc", "AT&T",
  // "PC 3270") or stroked font ("Gothic", "SansSerif", "Small", "Triplex") by
  // name: the driver or font number (>= 0) on success, as often as asked; an
  // unknown name, or one given to FailRegistrationOf, gives grInvalidDriver or
  // grInvalidFont, which GraphResult then reports.
  int RegisterBGIdriver(std::string_view name);
  int RegisterBGIfont(std::string_view name);
  void FailRegistrationOf(std::string name) { failing_.insert(std::move(name)); }
  // Without an adapter, detection fails (grNotDetected) and graphics mode is
  // never entered. Present by default.
  void SetAdapterPresent(bool present) { adapter_present_ = present; }

  // Enters graphics mode: driver Detect (or VGA with mode VGAHi) gives VGA,
  // mode VGAHi (640 x 480); the screen is cleared, the viewport is the whole
  // screen with clipping, the current position is 0,0 and the text settings
  // are the defaults. On failure `driver` and GraphResult get the error code
  // (grNotDetected, grInvalidMode, grInvalidDriver). The path is not used.
  void InitGraph(int& driver, int& mode, std::string_view path);
  int GraphResult();  // the last result, then grOk
  // A plain French message for a GraphResult code, in CP437.
  static std::string GraphErrorMsg(int code);
  // Both leave graphics mode (the framebuffer is kept); harmless when it is
  // already left.
  void CloseGraph();
  void RestoreCrtMode();
  bool Active() const { return active_; }

  // The viewport in screen coordinates; the current position goes to its
  // corner 0,0. Corners outside the screen or out of order give grError and
  // leave the viewport as it was.
  void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
  // Sets the viewport to black and the current position to its corner 0,0.
  void ClearViewPort();
  void MoveTo(int x, int y);  // relative to the viewport
  int GetX() const { return cp_x_; }
  int GetY() const { return cp_y_; }
  int GetMaxX() const { return kWidth - 1; }
  int GetMaxY() const { return kHeight - 1; }

  // Drawing, in viewport coordinates, clipped to the viewport when its clip
  // flag is on and to the screen always; nothing is drawn outside graphics
  // mode. A line lights every pixel of its Bresenham path, both ends
  // included; it does not move the current position.
  void Line(int x1, int y1, int x2, int y2);
  void Rectangle(int x1, int y1, int x2, int y2);
  // Text in the 8 x 8 font: each character is 8 * size pixels square. The
  // justification says which point of the text box stands at the position:
  // left / centre / right edge, and top / centre / bottom edge (with
  // BottomText the last row of the text is on y). OutText advances the
  // current position by the text width when the justification is LeftText.
  void OutText(std::string_view text);
  void OutTextXY(int x, int y, std::string_view text);
  void SetTextJustify(int horizontal, int vertical);  // bad values: grError
  // Every font is drawn with the 8 x 8 bitmap (the program registers the
  // stroked fonts but never selects them); size is brought into 1..10. Only
  // horizontal text exists: another direction gives grError.
  void SetTextStyle(int font, int direction, int size);
  int TextHeight(std::string_view text) const;
  int TextWidth(std::string_view text) const;

  // What the settings are now (BGI's GetViewSettings / GetTextSettings).
  struct ViewPortSettings {
    int x1, y1, x2, y2;
    bool clip;
  };
  ViewPortSettings GetViewSettings() const { return {vp_x1_, vp_y1_, vp_x2_, vp_y2_, clip_}; }
  struct TextSettings {
    int font, direction, char_size, horizontal, vertical;
  };
  TextSettings GetTextSettings() const {
    return {font_, bgi::HorizDir, text_size_, justify_h_, justify_v_};
  }

  // Images: ImageSize bytes hold 2 little-endian words (width - 1,
  // height - 1) and one byte per pixel, row by row. GetImage copies a
  // rectangle (viewport coordinates, corners in any order; pixels off the
  // screen read as 0), PutImage puts it back with its top left corner at x, y
  // with CopyPut, XORPut, OrPut, AndPut or NotPut (the inverted image,
  // value ^ 15). Parts outside the screen are skipped. A rectangle of more
  // than 65536 pixels a side (or 2 GB) has size 0 and gives grError.
  unsigned ImageSize(int x1, int y1, int x2, int y2) const;
  void GetImage(int x1, int y1, int x2, int y2, void* bitmap) const;
  void PutImage(int x, int y, const void* bitmap, int op);

  // The framebuffer, one byte per pixel (0 black, 15 white), row after row,
  // for the front-ends, the bitmap export and the tests. Pixel reads 0
  // outside the screen; SetPixel ignores it.
  uint8_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint8_t colour);  // screen coordinates, no clipping
  const std::vector<uint8_t>& Framebuffer() const { return pixels_; }
  // Bumped by every change of a pixel, of the visible text runs and of the
  // mode, so a front-end knows when to redraw.
  uint64_t Generation() const { return generation_ + recorder_.TextGeneration(); }

  // The drawing calls and the text visible now (see GraphRecorder.h).
  const GraphRecorder& Recorder() const { return recorder_; }

 private:
  struct Bounds {
    int64_t x1, y1, x2, y2;  // screen coordinates, inclusive
  };
  Bounds DrawingBounds() const;  // the screen, cut to the viewport when clipping
  void Write(int64_t x, int64_t y, uint8_t colour);            // screen coordinates, unchecked
  void DrawText(int64_t x, int64_t y, std::string_view text);  // justified at x, y
  void RecordText(int64_t x, int64_t y, int64_t left, int64_t top, int64_t width, int64_t height,
                  std::string_view text);
  void LeaveGraphicsMode();
  PixelBox DrawingBox() const;  // DrawingBounds as a recorder box
  // Far-away coordinates are recorded as the nearest int: they lie off the
  // screen either way.
  static int Nearest(int64_t v);
  void Record(DrawKind kind, int64_t ax, int64_t ay, int64_t bx, int64_t by, uint8_t colour);

  std::vector<uint8_t> pixels_;
  bool active_ = false;
  bool adapter_present_ = true;
  mutable int result_ = bgi::grOk;  // const queries (ImageSize) can fail too
  int vp_x1_ = 0, vp_y1_ = 0, vp_x2_ = kWidth - 1, vp_y2_ = kHeight - 1;
  bool clip_ = true;
  int cp_x_ = 0, cp_y_ = 0;
  int justify_h_ = bgi::LeftText, justify_v_ = bgi::TopText;
  int font_ = bgi::DefaultFont;
  int text_size_ = 1;
  std::set<std::string> failing_;
  uint64_t generation_ = 0;
  mutable GraphRecorder recorder_;  // GetImage, a const query, records too
  bool in_rectangle_ = false;       // its four lines are one call
};

// The 8 x 8 bitmap font: 8 bytes per CP437 character, top row first, bit 7
// the leftmost pixel. The printable ASCII range, the accented letters, the
// box and block characters and a few signs are drawn; other codes are blank.
extern const std::array<std::array<uint8_t, 8>, 256> kFont8x8;

}  // namespace korvelan
