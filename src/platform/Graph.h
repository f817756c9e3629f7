#pragma once
// The graphics screen: the subset of the BGI graphics library the program
// calls, over a 640 x 480 framebuffer (what automatic detection gives on a
// VGA). Pixels count from 0 to GetMaxX / GetMaxY, y downward. Everything is
// drawn in the default colour (white, 15) on black; text uses the default
// 8 x 8 bitmap font (drawn by this project) at size 1.
//
// Drivers and fonts are "registered" by name, as the program links them in;
// a test can make one registration fail to see the program's reaction.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvelan {

namespace bgi {
// GraphResult codes.
inline constexpr int grOk = 0;
inline constexpr int grNoInitGraph = -1;
inline constexpr int grNotDetected = -2;
inline constexpr int grFileNotFound = -3;
inline constexpr int grInvalidDriver = -4;
inline constexpr int grNoLoadMem = -5;
inline constexpr int grInvalidFont = -13;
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
inline constexpr int DefaultFont = 0;
inline constexpr int Detect = 0;
inline constexpr int VGA = 9;
inline constexpr int VGAHi = 2;
}  // namespace bgi

class Graph {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr uint8_t kWhite = 15;

  Graph();

  // Registration of a linked driver or font by name ("EGA/VGA", "Triplex"):
  // a value >= 0 on success, a negative GraphResult code on failure.
  int RegisterBGIdriver(std::string_view name);
  int RegisterBGIfont(std::string_view name);
  void FailRegistrationOf(std::string name) { failing_.insert(std::move(name)); }

  // Enters graphics mode: driver Detect gives VGA, mode VGAHi (640 x 480);
  // the screen is cleared, the viewport is the whole screen, the current
  // position is 0,0 and text settings are the defaults.
  void InitGraph(int& driver, int& mode, std::string_view path);
  int GraphResult();  // the last result, then grOk
  static std::string GraphErrorMsg(int code);
  void CloseGraph();
  void RestoreCrtMode();
  bool Active() const { return active_; }

  void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
  void MoveTo(int x, int y);  // relative to the viewport
  int GetX() const { return cp_x_; }
  int GetY() const { return cp_y_; }
  int GetMaxX() const { return kWidth - 1; }
  int GetMaxY() const { return kHeight - 1; }
  void Line(int x1, int y1, int x2, int y2);  // both ends drawn
  void Rectangle(int x1, int y1, int x2, int y2);
  void OutText(std::string_view text);  // at the current position, which advances
  void OutTextXY(int x, int y, std::string_view text);
  void SetTextJustify(int horizontal, int vertical);
  void SetTextStyle(int font, int direction, int size);
  int TextHeight(std::string_view text) const;
  int TextWidth(std::string_view text) const;

  // Images: ImageSize bytes hold 2 words (width - 1, height - 1) and one byte
  // per pixel. GetImage copies a rectangle (viewport coordinates), PutImage
  // puts it back with CopyPut, XORPut, OrPut, AndPut or NotPut (the inverted
  // image). Parts outside the screen are skipped.
  unsigned ImageSize(int x1, int y1, int x2, int y2) const;
  void GetImage(int x1, int y1, int x2, int y2, void* bitmap) const;
  void PutImage(int x, int y, const void* bitmap, int op);

  // The framebuffer, one byte per pixel (0 black, 15 white), for the
  // front-ends, the bitmap export and the tests.
  uint8_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint8_t colour);  // screen coordinates, no clipping
  const std::vector<uint8_t>& Framebuffer() const { return pixels_; }
  uint64_t Generation() const { return generation_; }

 private:
  void Plot(int vx, int vy);  // viewport coordinates, clipped when asked
  std::vector<uint8_t> pixels_;
  bool active_ = false;
  int result_ = bgi::grOk;
  int vp_x1_ = 0, vp_y1_ = 0, vp_x2_ = kWidth - 1, vp_y2_ = kHeight - 1;
  bool clip_ = true;
  int cp_x_ = 0, cp_y_ = 0;
  int justify_h_ = bgi::LeftText, justify_v_ = bgi::TopText;
  int text_size_ = 1;
  int drivers_registered_ = 0;
  int fonts_registered_ = 0;
  std::set<std::string> failing_;
  uint64_t generation_ = 0;
};

// The 8 x 8 bitmap font: 8 bytes per CP437 character, top row first, bit 7
// the leftmost pixel. At least the printable ASCII range is drawn.
extern const std::array<std::array<uint8_t, 8>, 256> kFont8x8;

}  // namespace korvelan
