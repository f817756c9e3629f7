// The graphics screen: mode changes, registration, the viewport and lines.
// Text is drawn in GraphText.cpp, images in GraphImage.cpp.

#include "platform/Graph.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Cp437.h"

namespace korvelan {
namespace {

// One name and the number returned for it; drivers and fonts share this type so that Register can
// search either table.
struct LinkedItem {
  std::string_view name;
  int number;
};

// The drivers and stroked fonts the program carries inside itself, with the
// number registration answers.
constexpr LinkedItem kLinkedDrivers[] = {
    {"CGA", bgi::CGA},     {"EGA/VGA", bgi::VGA},    {"Herc", bgi::HercMono},
    {"AT&T", bgi::ATT400}, {"PC 3270", bgi::PC3270},
};
constexpr LinkedItem kLinkedFonts[] = {
    {"Triplex", bgi::TriplexFont},
    {"Small", bgi::SmallFont},
    {"SansSerif", bgi::SansSerifFont},
    {"Gothic", bgi::GothicFont},
};

struct ErrorMessage {
  int code;
  std::string_view text;  // CP437
};

// Not every negative code has an entry: -16 and -17, for example, fall through to the numbered
// message in GraphErrorMsg.
constexpr ErrorMessage kErrorMessages[] = {
    {0, "Pas d'erreur"_cp},
    {-1, "Mode graphique non initialisé"_cp},
    {-2, "Carte graphique non détectée"_cp},
    {-3, "Fichier du pilote graphique introuvable"_cp},
    {-4, "Pilote graphique invalide"_cp},
    {-5, "Mémoire insuffisante pour charger le pilote"_cp},
    {-6, "Mémoire insuffisante pour le remplissage par balayage"_cp},
    {-7, "Mémoire insuffisante pour le remplissage par diffusion"_cp},
    {-8, "Fichier de police introuvable"_cp},
    {-9, "Mémoire insuffisante pour charger la police"_cp},
    {-10, "Mode graphique invalide pour ce pilote"_cp},
    {-11, "Erreur graphique"_cp},
    {-12, "Erreur d'entrée-sortie graphique"_cp},
    {-13, "Fichier de police invalide"_cp},
    {-14, "Numéro de police invalide"_cp},
    {-15, "Numéro de périphérique invalide"_cp},
    {-18, "Version de pilote invalide"_cp},
};

// The `failing` set is checked first, so a name in it fails even when the table holds it. Names
// must match exactly, case included. `result` is written only on failure: a success leaves an
// earlier, unread error in place.
int Register(std::string_view name, const LinkedItem* first, const LinkedItem* last,
             const std::set<std::string>& failing, int failure, int& result) {
  if (failing.count(std::string(name)) == 0) {
    for (const LinkedItem* item = first; item != last; ++item)
      if (item->name == name) return item->number;
  }
  result = failure;
  return failure;
}

// The offset along the minor axis at step `step` of a line that moves
// `minor` while it moves `major` (|minor| <= major): the nearest whole
// number, halves rounded away from the start, which is the path Bresenham's
// algorithm follows.
int64_t MinorOffset(int64_t step, int64_t minor, int64_t major) {
  // Both ends are the same point, so there is nothing to divide by.
  if (major == 0) return 0;
  __extension__ typedef __int128 Wide;  // step * minor may pass 64 bits
  // Adding `major` before dividing by twice `major` rounds to nearest. With minor 1 and major 2,
  // step 1 gives (2 + 2) / 4 = 1, the half rounded up; with major 3 it gives (2 + 3) / 6 = 0. The
  // sign is put back afterwards, so falling lines mirror rising ones.
  Wide magnitude = (Wide{2} * step * std::llabs(minor) + major) / (Wide{2} * major);
  return minor < 0 ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

}  // namespace

Graph::Graph() : pixels_(static_cast<size_t>(kWidth) * kHeight, 0) {}

int Graph::RegisterBGIdriver(std::string_view name) {
  return Register(name, std::begin(kLinkedDrivers), std::end(kLinkedDrivers), failing_,
                  bgi::grInvalidDriver, result_);
}

int Graph::RegisterBGIfont(std::string_view name) {
  return Register(name, std::begin(kLinkedFonts), std::end(kLinkedFonts), failing_,
                  bgi::grInvalidFont, result_);
}

// `driver` and `mode` go both ways: Detect is replaced by VGA and VGAHi, while a failure puts the
// error code in `driver` and leaves `mode` alone. A driver number in the known range that is not
// VGA counts as not detected, any other as invalid. After a failure the pixels, viewport and
// active state stay as they were.
void Graph::InitGraph(int& driver, int& mode, std::string_view /*path*/) {
  int error = bgi::grOk;
  if (!adapter_present_)
    error = bgi::grNotDetected;
  else if (driver == bgi::Detect)
    driver = bgi::VGA, mode = bgi::VGAHi;
  else if (driver == bgi::VGA && mode != bgi::VGAHi)
    error = bgi::grInvalidMode;
  else if (driver != bgi::VGA)
    error = driver >= bgi::CGA && driver <= bgi::PC3270 ? bgi::grNotDetected : bgi::grInvalidDriver;
  if (error != bgi::grOk) {
    driver = error;
    result_ = error;
    return;
  }
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  active_ = true;
  result_ = bgi::grOk;
  vp_x1_ = 0, vp_y1_ = 0, vp_x2_ = kWidth - 1, vp_y2_ = kHeight - 1;
  clip_ = true;
  cp_x_ = 0, cp_y_ = 0;
  justify_h_ = bgi::LeftText, justify_v_ = bgi::TopText;
  font_ = bgi::DefaultFont;
  text_size_ = 1;
  recorder_.Start();
  // The fill above bypasses Write, so the change has to be counted here.
  ++generation_;
}

// Reading the result clears it: a second call in a row gives grOk, so a caller that needs the code
// twice must keep it.
int Graph::GraphResult() {
  int result = result_;
  result_ = bgi::grOk;
  return result;
}

std::string Graph::GraphErrorMsg(int code) {
  for (const ErrorMessage& m : kErrorMessages)
    if (m.code == code) return std::string(m.text);
  // Code -16, for example, gives "Erreur graphique n° -16".
  return std::string("Erreur graphique n"_cp) + std::string("°"_cp) + " " + std::to_string(code);
}

// The pixels are kept; the next successful InitGraph blanks them. A second call does nothing, so
// the generation moves once per exit.
void Graph::LeaveGraphicsMode() {
  if (!active_) return;
  active_ = false;
  recorder_.ClearText();
  ++generation_;
}

void Graph::CloseGraph() {
  LeaveGraphicsMode();
}
void Graph::RestoreCrtMode() {
  LeaveGraphicsMode();
}

// Corners are inclusive screen coordinates, so x1 == x2 is a viewport one pixel wide. A rejected
// call keeps the old viewport and current position.
void Graph::SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  if (x1 < 0 || y1 < 0 || x2 >= kWidth || y2 >= kHeight || x1 > x2 || y1 > y2) {
    result_ = bgi::grError;
    return;
  }
  vp_x1_ = x1, vp_y1_ = y1, vp_x2_ = x2, vp_y2_ = y2;
  clip_ = clip;
  cp_x_ = 0, cp_y_ = 0;
}

void Graph::ClearViewPort() {
  if (!active_) return;
  const PixelBox area{vp_x1_, vp_y1_, vp_x2_, vp_y2_};
  recorder_.ClearArea(area, DrawingBox());
  for (int y = vp_y1_; y <= vp_y2_; ++y)
    for (int x = vp_x1_; x <= vp_x2_; ++x) Write(x, y, 0);
  cp_x_ = 0, cp_y_ = 0;
}

void Graph::MoveTo(int x, int y) {
  cp_x_ = x;
  cp_y_ = y;
}

// Inclusive limits in screen coordinates. Without clipping they are still the whole screen, which
// keeps Line from writing outside `pixels_`.
Graph::Bounds Graph::DrawingBounds() const {
  if (clip_) return {vp_x1_, vp_y1_, vp_x2_, vp_y2_};
  return {0, 0, kWidth - 1, kHeight - 1};
}

PixelBox Graph::DrawingBox() const {
  const Bounds b = DrawingBounds();
  return {static_cast<int>(b.x1), static_cast<int>(b.y1), static_cast<int>(b.x2),
          static_cast<int>(b.y2)};
}

// Saturates instead of wrapping: 2147483647 plus a viewport offset of 10 is recorded as
// 2147483647.
int Graph::Nearest(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void Graph::Record(DrawKind kind, int64_t ax, int64_t ay, int64_t bx, int64_t by, uint8_t colour) {
  DrawCall call;
  call.kind = kind;
  call.ax = Nearest(ax), call.ay = Nearest(ay), call.bx = Nearest(bx), call.by = Nearest(by);
  call.colour = colour;
  call.clip = DrawingBox();
  recorder_.Record(call);
}

// Does no range check: callers must pass a point on the screen. The generation moves only when a
// pixel really changes.
void Graph::Write(int64_t x, int64_t y, uint8_t colour) {
  uint8_t& pixel = pixels_[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
  if (pixel == colour) return;
  pixel = colour;
  ++generation_;
}

// Walks the line along its longer axis, only over the part of that axis that
// lies inside the drawing bounds, so a line with far-away ends costs no more
// than one across the screen. The walk always goes toward the larger
// coordinate, so a line and its reverse light the same pixels.
void Graph::Line(int x1, int y1, int x2, int y2) {
  if (!active_) return;
  const Bounds b = DrawingBounds();
  // Widened before adding, since a far end plus the viewport offset may not fit an int.
  int64_t ax1 = int64_t{x1} + vp_x1_, ay1 = int64_t{y1} + vp_y1_;
  int64_t ax2 = int64_t{x2} + vp_x1_, ay2 = int64_t{y2} + vp_y1_;
  if (!in_rectangle_) Record(DrawKind::Line, ax1, ay1, ax2, ay2, kWhite);
  const bool steep = std::llabs(ay2 - ay1) > std::llabs(ax2 - ax1);
  int64_t major1 = steep ? ay1 : ax1, minor1 = steep ? ax1 : ay1;
  int64_t major2 = steep ? ay2 : ax2, minor2 = steep ? ax2 : ay2;
  if (major2 < major1) std::swap(major1, major2), std::swap(minor1, minor2);
  const int64_t major_span = major2 - major1, minor_span = minor2 - minor1;
  const int64_t low = steep ? b.y1 : b.x1, high = steep ? b.y2 : b.x2;
  // With bounds 0 to 99, a line from -1000 to 1000 walks steps 1000 to 1099 only. For a line
  // wholly outside, `first` exceeds `last` and nothing is drawn.
  const int64_t first = std::max<int64_t>(0, low - major1);
  const int64_t last = std::min<int64_t>(major_span, high - major1);
  for (int64_t step = first; step <= last; ++step) {
    const int64_t major = major1 + step;
    const int64_t minor = minor1 + MinorOffset(step, minor_span, major_span);
    const int64_t x = steep ? minor : major, y = steep ? major : minor;
    // The step range limits only the longer axis; the other can still leave the bounds.
    if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) Write(x, y, kWhite);
  }
}

void Graph::Rectangle(int x1, int y1, int x2, int y2) {
  if (!active_) return;
  Record(DrawKind::Rectangle, int64_t{x1} + vp_x1_, int64_t{y1} + vp_y1_, int64_t{x2} + vp_x1_,
         int64_t{y2} + vp_y1_, kWhite);
  // Keeps the four edges from being recorded again as separate lines.
  in_rectangle_ = true;
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
  in_rectangle_ = false;
}

uint8_t Graph::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
  return pixels_[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
}

// Takes screen coordinates, not viewport ones; a point off the screen is neither recorded nor
// written.
void Graph::SetPixel(int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  Record(DrawKind::Pixel, x, y, x, y, colour);
  Write(x, y, colour);
}

}  // namespace korvelan
