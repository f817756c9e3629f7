#include "output/PngFile.h"

#include <png.h>

#include <cerrno>

#include "output/HostFileWrite.h"

namespace korvelan {

namespace {

// The 16 screen colours as grey levels: 0 black, 15 white, the others by
// their intensity.
uint8_t GreyOf(uint8_t colour) {
  return static_cast<uint8_t>(colour >= 15 ? 255 : colour * 17);
}

// libpng hands its output here instead of to a FILE: the picture is made
// whole in memory before any byte reaches the disk.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

}  // namespace

bool EncodeScreenPng(int width, int height, const std::vector<uint8_t>& pixels,
                     std::string& bytes) {
  bytes.clear();
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> row(static_cast<size_t>(width));
  // libpng reports its errors by longjmp; nothing with a destructor is made
  // between here and the end.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, AppendToString, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      row[static_cast<size_t>(x)] = GreyOf(
          pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

int WriteScreenPng(const std::string& path, int width, int height,
                   const std::vector<uint8_t>& pixels) {
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return EINVAL;
  std::string bytes;
  if (!EncodeScreenPng(width, height, pixels, bytes)) return EIO;
  return ReplaceHostFile(path, bytes);
}

}  // namespace korvelan
