#pragma once
// What was drawn on the graphics screen, as calls rather than pixels: the
// text strings still visible (for a terminal that prints them as characters
// over its picture) and the drawing calls in order (for a vector export).
// Graph owns one and feeds it from every drawing call; the framebuffer is
// never read or changed here.
//
// How the visible text follows the drawing:
// - OutText / OutTextXY add a run; lines, rectangles and pixels never remove
//   one (a crosshair over a label leaves the label);
// - ClearViewPort removes the runs that touch the viewport, CloseGraph and
//   InitGraph remove them all;
// - GetImage remembers the runs that touch the area, PutImage COPY of that
//   image brings them back (moved with the image) and removes those that
//   touched the target area; NOT does the same with every brought-back run
//   inverted (the highlight of a menu item); XOR toggles: a run of the image
//   already there goes, one that is not there comes (so XOR of an image on
//   itself clears its text, and the same XOR twice removes what the first one
//   added); OR adds the image's runs; AND keeps only the runs there that the
//   image has too. An image the recorder did not see saved (or whose bytes
//   changed since) holds no text.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace korvelan {

// A rectangle of the screen in pixels, inclusive corners.
struct PixelBox {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < x1 || y2 < y1; }
  bool Touches(const PixelBox& other) const {
    return !Empty() && !other.Empty() && x1 <= other.x2 && other.x1 <= x2 && y1 <= other.y2 &&
           other.y1 <= y2;
  }
  bool operator==(const PixelBox&) const = default;
};

// One string drawn with OutText or OutTextXY.
struct TextRun {
  std::string text;  // CP437 bytes, as given
  PixelBox box;      // screen pixels the text covers, after justification
                     // (not cut to the viewport)
  int anchor_x = 0;  // the position given, in screen coordinates
  int anchor_y = 0;
  int justify_h = 0;  // bgi::LeftText / CenterText / RightText
  int justify_v = 2;  // bgi::BottomText / CenterText / TopText
  int char_size = 1;  // each character is 8 * char_size pixels square
  uint8_t colour = 15;
  bool inverse = false;  // dark text on a lit background (NOT put over it)
  uint64_t serial = 0;   // drawing order: runs are listed by it
  bool operator==(const TextRun&) const = default;
};

enum class DrawKind {
  Line,           // a, b: the ends
  Rectangle,      // a, b: two corners
  Pixel,          // a: the pixel (SetPixel; colour may be 0)
  Text,           // a, b: the corners of the text's box; run: the string drawn
  ClearViewPort,  // a, b: the corners of the area set to black
  PutImage,       // a, b: the target area; image_op the BGI put operation
};

// One drawing call, coordinates in screen pixels (the viewport origin
// already added), with the clipping in force when it was made.
struct DrawCall {
  DrawKind kind = DrawKind::Line;
  int ax = 0, ay = 0, bx = 0, by = 0;
  uint8_t colour = 15;
  PixelBox clip;     // what the call could touch: the viewport, or the
                     // whole screen when clipping is off
  int image_op = 0;  // PutImage only
  TextRun run;       // Text only
};

class GraphRecorder {
 public:
  // The text runs visible now, in drawing order.
  const std::vector<TextRun>& LiveTextRuns() const { return runs_; }
  // The drawing calls since graphics mode was last entered (kept after it is
  // left, like the framebuffer), in order; at most kMaxCalls are kept, the
  // later ones only counted in DroppedCalls.
  const std::vector<DrawCall>& DrawCalls() const { return calls_; }
  uint64_t DroppedCalls() const { return dropped_; }
  // Bumped whenever LiveTextRuns changes.
  uint64_t TextGeneration() const { return text_generation_; }

  static constexpr size_t kMaxCalls = size_t{1} << 16;  // a whole plot is about 1000
  static constexpr size_t kMaxSavedImages = 64;

  // Fed by Graph.
  void Start();      // graphics mode entered: no runs, no calls, no images
  void ClearText();  // graphics mode left: no runs (calls and images stay)
  void Record(const DrawCall& call);
  void AddText(TextRun run, const PixelBox& clip);
  void ClearArea(const PixelBox& area, const PixelBox& clip);
  // `image` is the caller's buffer, `checksum` a digest of its bytes.
  void SaveImage(const void* image, uint64_t checksum, const PixelBox& area);
  void PutImage(const void* image, uint64_t checksum, const PixelBox& target, int op,
                const PixelBox& clip);

 private:
  struct SavedImage {
    const void* image;
    uint64_t checksum;
    PixelBox area;
    std::vector<TextRun> runs;  // as they were, screen coordinates of `area`
  };
  const SavedImage* Find(const void* image, uint64_t checksum) const;
  void RemoveTouching(const PixelBox& area);
  void Changed() { ++text_generation_; }

  std::vector<TextRun> runs_;
  std::vector<DrawCall> calls_;
  std::deque<SavedImage> saved_;  // the newest last
  uint64_t dropped_ = 0;
  uint64_t next_serial_ = 1;
  uint64_t text_generation_ = 0;
};

// A digest of an image's bytes, so a buffer changed since GetImage is told
// apart from the one saved.
uint64_t ImageChecksum(const void* bytes, size_t size);

}  // namespace korvelan
