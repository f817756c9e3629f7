#pragma once
// Looking at rendered figures in tests: the layout the renderer computes for
// a figure, its PNG decoded to pixels, the texts of its SVG, and the
// colours to expect, compared with a tolerance (anti-aliasing blends edges,
// so tests look at the centres of what they check).

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "output/Figure.h"
#include "output/FigureCairo.h"
#include "output/FigureLayout.h"
#include "output/FigureStyle.h"

namespace korvelan::figure_test {

inline FigureLayout LayOut(const Figure& figure, FigureFormat format) {
  FigurePage page;
  std::string message;
  if (PageOf(figure, format, page, message) != FigureStatus::kOk) return {};
  const CairoTextMeter meter;
  FigureLaidOut laid_out =
      LayoutFigure(figure, page, [&meter](const std::string& text, double size, bool bold) {
        return meter.Width(text, size, bold);
      });
  return laid_out.layout;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(double x, double y) const {
    const int col = static_cast<int>(std::floor(x)), row = static_cast<int>(std::floor(y));
    if (col < 0 || row < 0 || col >= width || row >= height) return {};
    const size_t at =
        (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

inline Picture DecodePng(const std::vector<uint8_t>& bytes) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

inline Picture RenderPng(const Figure& figure) {
  return DecodePng(RenderFigure(figure, FigureFormat::kPng).bytes);
}

inline int Distance(Rgb a, Rgb b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Within `tolerance` of the colour in every channel.
inline bool Near(Rgb seen, Rgb wanted, int tolerance = 24) {
  return Distance(seen, wanted) <= tolerance;
}

// How much of a line of this colour crosses the pixels around a point, in
// pixels of full ink: a line between two pixel rows lights each half, so the
// ink of the five pixels across it tells its width wherever it falls.
inline double InkAcross(const Picture& picture, double x, double y, bool horizontal_line,
                        Rgb colour) {
  double ink = 0;
  for (int k = -2; k <= 2; ++k) {
    const Rgb c = horizontal_line ? picture.At(x, y + k) : picture.At(x + k, y);
    ink += (255.0 - c.r) / (255.0 - colour.r);
  }
  return ink;
}

constexpr Rgb kWhite{255, 255, 255};

inline Rgb SeriesColour(size_t series) {
  return figure_style::LookOf(series).colour;
}

// The contents of the <text> elements of an SVG document, in order.
inline std::vector<std::string> SvgTexts(const std::string& svg) {
  std::vector<std::string> texts;
  const std::regex element("<text[^>]*>([^<]*)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it)
    texts.push_back((*it)[1].str());
  return texts;
}

// What a command prints on its standard output (pdftotext, pdfinfo).
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

inline std::string RenderSvg(const Figure& figure) {
  const FigureResult result = RenderFigure(figure, FigureFormat::kSvg);
  return std::string(result.bytes.begin(), result.bytes.end());
}

// A figure of one series on fixed ranges, so that tests know where every
// value lands: x and y from 0 to 10.
inline Figure FixedFigure() {
  Figure figure;
  figure.x_range = FigureRange{0, 10};
  figure.y_range = FigureRange{0, 10};
  figure.legend = LegendPlace::kNone;
  figure.series.emplace_back();
  return figure;
}

}  // namespace korvelan::figure_test
