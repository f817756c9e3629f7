// Screen images of the graphics screen: ImageSize, GetImage, PutImage. An
// image is 2 little-endian words (width - 1, height - 1) followed by one byte
// per pixel, row after row.

#include <algorithm>
#include <cstdlib>

#include "platform/Graph.h"

namespace korvelan {
namespace {

// Words store the side less one, so a side of 65536 still fits as 0xFFFF.
constexpr int64_t kLargestSide = 65536;        // what a word can say
constexpr int64_t kLargestImage = 0x7FFFFFFF;  // bytes

struct ImageBox {
  int64_t left, top, width, height;  // screen coordinates
  bool valid;
};

// Corners may come in any order: x1 = 10, x2 = 3 gives left 3 and width 8 before the origin is
// added. Widening to 64 bits first keeps extreme int corners from overflowing.
ImageBox MakeBox(int x1, int y1, int x2, int y2, int origin_x, int origin_y) {
  ImageBox box{};
  box.left = int64_t{std::min(x1, x2)} + origin_x;
  box.top = int64_t{std::min(y1, y2)} + origin_y;
  box.width = std::llabs(int64_t{x2} - x1) + 1;
  box.height = std::llabs(int64_t{y2} - y1) + 1;
  // The sides are tested before the product, which therefore stays within 2^32 and cannot overflow
  // 64 bits. The 4 is the header.
  box.valid = box.width <= kLargestSide && box.height <= kLargestSide &&
              4 + box.width * box.height <= kLargestImage;
  return box;
}

void PutWord(uint8_t* at, int64_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

int64_t GetWord(const uint8_t* at) {
  return at[0] | (at[1] << 8);
}

// Works on 4-bit colours, hence the mask on each result. An op without a case of its own acts as
// CopyPut, and NotPut ignores the screen value.
uint8_t Combine(uint8_t screen, uint8_t image, int op) {
  switch (op) {
    case bgi::XORPut:
      return (screen ^ image) & 15;
    case bgi::OrPut:
      return (screen | image) & 15;
    case bgi::AndPut:
      return screen & image & 15;
    case bgi::NotPut:
      return (image ^ 15) & 15;
    default:
      return image & 15;
  }
}

}  // namespace

unsigned Graph::ImageSize(int x1, int y1, int x2, int y2) const {
  // Only the size matters here, so the viewport origin is left at 0.
  const ImageBox box = MakeBox(x1, y1, x2, y2, 0, 0);
  if (!box.valid) {
    result_ = bgi::grError;
    return 0;
  }
  return static_cast<unsigned>(4 + box.width * box.height);
}

// The buffer must hold ImageSize bytes for the same corners. When the box is invalid nothing is
// written to it.
void Graph::GetImage(int x1, int y1, int x2, int y2, void* bitmap) const {
  const ImageBox box = MakeBox(x1, y1, x2, y2, vp_x1_, vp_y1_);
  if (!box.valid) {
    result_ = bgi::grError;
    return;
  }
  uint8_t* out = static_cast<uint8_t*>(bitmap);
  PutWord(out, box.width - 1);
  PutWord(out + 2, box.height - 1);
  out += 4;
  for (int64_t row = 0; row < box.height; ++row) {
    const int64_t y = box.top + row;
    for (int64_t column = 0; column < box.width; ++column) {
      const int64_t x = box.left + column;
      const bool on_screen = x >= 0 && x < kWidth && y >= 0 && y < kHeight;
      *out++ = on_screen ? pixels_[static_cast<size_t>(y * kWidth + x)] : 0;
    }
  }
  // Taken after the pixels are written, because the checksum covers header and pixels together;
  // `out` has moved on by now, so `bitmap` is used.
  const size_t size = 4 + static_cast<size_t>(box.width * box.height);
  recorder_.SaveImage(bitmap, ImageChecksum(bitmap, size),
                      {Nearest(box.left), Nearest(box.top), Nearest(box.left + box.width - 1),
                       Nearest(box.top + box.height - 1)});
}

void Graph::PutImage(int x, int y, const void* bitmap, int op) {
  if (!active_) return;
  const uint8_t* in = static_cast<const uint8_t*>(bitmap);
  // The dimensions come from the buffer's own header, so it must hold an image laid out as
  // GetImage writes it.
  const int64_t width = GetWord(in) + 1, height = GetWord(in + 2) + 1;
  const uint8_t* image = in + 4;
  const int64_t left = int64_t{x} + vp_x1_, top = int64_t{y} + vp_y1_;
  // The checksum spans the same bytes as in GetImage, so an unchanged buffer matches its saved
  // record.
  recorder_.PutImage(
      bitmap, ImageChecksum(bitmap, 4 + static_cast<size_t>(width * height)),
      {Nearest(left), Nearest(top), Nearest(left + width - 1), Nearest(top + height - 1)}, op,
      DrawingBox());
  // Only the rows and columns that land on the screen are visited.
  const int64_t first_row = std::max<int64_t>(0, -top);
  const int64_t last_row = std::min<int64_t>(height - 1, kHeight - 1 - top);
  // With left = -5 and width 20, columns 5 to 19 are visited; with left = 630, columns 0 to 9. An
  // image wholly off the screen gives a first index above the last, and the loop does not run.
  const int64_t first_column = std::max<int64_t>(0, -left);
  const int64_t last_column = std::min<int64_t>(width - 1, kWidth - 1 - left);
  for (int64_t row = first_row; row <= last_row; ++row) {
    for (int64_t column = first_column; column <= last_column; ++column) {
      const int64_t sx = left + column, sy = top + row;
      const uint8_t screen = pixels_[static_cast<size_t>(sy * kWidth + sx)];
      Write(sx, sy, Combine(screen, image[row * width + column], op));
    }
  }
}

}  // namespace korvelan
