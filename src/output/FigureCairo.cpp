#include "output/FigureCairo.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <numbers>
#include <variant>

#include "output/FigureStyle.h"

namespace korvelan {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans";

void SelectFont(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

void Source(cairo_t* cr, Rgb c, double opacity) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, opacity);
}

void Trace(cairo_t* cr, const std::vector<ScenePoint>& points, bool closed) {
  cairo_new_path(cr);
  for (size_t i = 0; i < points.size(); ++i)
    (i == 0 ? cairo_move_to : cairo_line_to)(cr, points[i].x, points[i].y);
  if (closed) cairo_close_path(cr);
}

void Draw(cairo_t* cr, const ScenePath& path) {
  if (path.points.size() < 2) return;
  Trace(cr, path.points, path.closed);
  if (path.filled) {
    Source(cr, path.colour, path.opacity);
    if (path.width > 0)
      cairo_fill_preserve(cr);
    else
      cairo_fill(cr);
    if (path.width <= 0) return;
  }
  Source(cr, path.colour, path.filled ? 1 : path.opacity);
  cairo_set_line_width(cr, path.width);
  cairo_stroke(cr);
}

void Draw(cairo_t* cr, const SceneMarker& marker) {
  if (marker.shape == MarkerShape::kCircle) {
    cairo_new_path(cr);
    cairo_arc(cr, marker.at.x, marker.at.y, marker.radius, 0, 2 * std::numbers::pi);
  } else {
    Trace(cr, MarkerOutline(marker), true);
  }
  Source(cr, marker.colour, 1);
  cairo_fill(cr);
}

void Draw(cairo_t* cr, const SceneText& text) {
  SelectFont(cr, text.size, text.bold);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.utf8.c_str(), &extents);
  const double shift = text.anchor == TextAnchor::kStart    ? 0
                       : text.anchor == TextAnchor::kMiddle ? -extents.x_advance / 2
                                                            : -extents.x_advance;
  cairo_save(cr);
  cairo_translate(cr, text.at.x, text.at.y);
  if (text.vertical) cairo_rotate(cr, -std::numbers::pi / 2);
  Source(cr, text.colour, 1);
  cairo_move_to(cr, shift, 0);
  cairo_show_text(cr, text.utf8.c_str());
  cairo_restore(cr);
}

void DrawScene(cairo_t* cr, const Scene& scene) {
  Source(cr, figure_style::kPaper, 1);
  cairo_paint(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (const SceneGroup& group : scene.groups) {
    cairo_save(cr);
    if (group.clipped) {
      cairo_rectangle(cr, group.clip.x, group.clip.y, group.clip.width, group.clip.height);
      cairo_clip(cr);
    }
    for (const SceneItem& item : group.items)
      std::visit([cr](const auto& element) { Draw(cr, element); }, item);
    cairo_restore(cr);
  }
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

bool Finish(cairo_surface_t* surface, cairo_t* cr, std::vector<uint8_t>& bytes) {
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) bytes.clear();
  return ok;
}

// The PNG's pHYs chunk: pixels per metre, so that a document places the
// image at the size it was drawn for. Cairo writes none.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0xffffffffu) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void InsertResolution(std::vector<uint8_t>& png, double dpi) {
  // The signature (8 bytes), then IHDR: length, type, 13 bytes, CRC.
  constexpr size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;
  if (png.size() < kAfterHeader) return;
  const auto per_metre = static_cast<uint32_t>(std::lround(dpi / 0.0254));
  std::vector<uint8_t> chunk;
  PutBigEndian(chunk, 9);
  for (char c : {'p', 'H', 'Y', 's'}) chunk.push_back(static_cast<uint8_t>(c));
  PutBigEndian(chunk, per_metre);
  PutBigEndian(chunk, per_metre);
  chunk.push_back(1);  // the unit is the metre
  PutBigEndian(chunk, Crc32(chunk.data() + 4, chunk.size() - 4) ^ 0xffffffffu);
  png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
}

}  // namespace

bool DrawScenePng(const Scene& scene, double dpi, std::vector<uint8_t>& bytes) {
  bytes.clear();
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::lround(scene.width)),
                                 static_cast<int>(std::lround(scene.height)));
  cairo_t* cr = cairo_create(surface);
  DrawScene(cr, scene);
  cairo_surface_flush(surface);
  const bool written =
      cairo_status(cr) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_write_to_png_stream(surface, Append, &bytes) == CAIRO_STATUS_SUCCESS;
  if (!Finish(surface, cr, bytes) || !written) return false;
  InsertResolution(bytes, dpi);
  return true;
}

bool DrawScenePdf(const Scene& scene, std::vector<uint8_t>& bytes) {
  bytes.clear();
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(Append, &bytes, scene.width, scene.height);
  cairo_t* cr = cairo_create(surface);
  DrawScene(cr, scene);
  cairo_show_page(cr);
  return Finish(surface, cr, bytes);
}

struct CairoTextMeter::Cairo {
  cairo_surface_t* surface;
  cairo_t* cr;
};

CairoTextMeter::CairoTextMeter()
    : cairo_(std::make_unique<Cairo>(
          Cairo{cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1), nullptr})) {
  cairo_->cr = cairo_create(cairo_->surface);
}

CairoTextMeter::~CairoTextMeter() {
  cairo_destroy(cairo_->cr);
  cairo_surface_destroy(cairo_->surface);
}

double CairoTextMeter::Width(const std::string& utf8, double size, bool bold) const {
  SelectFont(cairo_->cr, size, bold);
  cairo_text_extents_t extents;
  cairo_text_extents(cairo_->cr, utf8.c_str(), &extents);
  return extents.x_advance;
}

void ReleaseFontCaches() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace korvelan
