#include "output/VectorPlot.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "output/HostFileWrite.h"
#include "platform/Cp437.h"
#include "platform/Graph.h"
#include "platform/GraphRecorder.h"

namespace korvelan {

namespace {

constexpr double kWidth = Graph::kWidth;
constexpr double kHeight = Graph::kHeight;
// The 8 x 8 font's baseline: the seventh of its eight rows.
constexpr double kBaselineRows = 7;

// The 16 screen colours as grey levels, as in the PNG picture.
double GreyOf(uint8_t colour) {
  return colour >= 15 ? 1.0 : colour / 15.0;
}

// What a replay draws on; screen pixels, a pixel a unit square.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void Clip(const PixelBox& box) = 0;
  virtual void Line(double x1, double y1, double x2, double y2, double grey) = 0;
  virtual void Fill(double x, double y, double w, double h, double grey) = 0;
  virtual void Text(const TextRun& run, double grey) = 0;
};

// A line lights the pixels of its ends: the stroke runs between the pixel
// centres, with square caps that cover the end pixels.
void Replay(const GraphRecorder& recorder, Canvas& canvas) {
  canvas.Fill(0, 0, kWidth, kHeight, 0);
  for (const DrawCall& call : recorder.DrawCalls()) {
    canvas.Clip(call.clip);
    const double grey = GreyOf(call.colour);
    const double ax = call.ax + 0.5, ay = call.ay + 0.5, bx = call.bx + 0.5, by = call.by + 0.5;
    switch (call.kind) {
      case DrawKind::Line:
        // A line of one pixel (the banner is drawn so) has no length to
        // stroke: it is that pixel.
        if (call.ax == call.bx && call.ay == call.by)
          canvas.Fill(call.ax, call.ay, 1, 1, grey);
        else
          canvas.Line(ax, ay, bx, by, grey);
        break;
      case DrawKind::Rectangle:
        canvas.Line(ax, ay, bx, ay, grey);
        canvas.Line(bx, ay, bx, by, grey);
        canvas.Line(bx, by, ax, by, grey);
        canvas.Line(ax, by, ax, ay, grey);
        break;
      case DrawKind::Pixel:
        canvas.Fill(call.ax, call.ay, 1, 1, grey);
        break;
      case DrawKind::Text:
        canvas.Text(call.run, GreyOf(call.run.colour));
        break;
      case DrawKind::ClearViewPort:
        canvas.Fill(call.ax, call.ay, call.bx - call.ax + 1, call.by - call.ay + 1, 0);
        break;
      case DrawKind::PutImage:
        // The plot puts no image; a picture saved and put back is pixels,
        // which a vector page does not keep.
        break;
    }
  }
}

std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

std::string XmlText(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

std::string Colour(double grey) {
  const int level = static_cast<int>(grey * 255 + 0.5);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", level, level, level);
  return buffer;
}

class SvgCanvas : public Canvas {
 public:
  void Clip(const PixelBox& box) override {
    if (box == clip_) return;
    if (clip_open_) body_ += "</g>\n";
    clip_ = box;
    const std::string id = "c" + std::to_string(++clips_);
    body_ += "<clipPath id=\"" + id + "\"><rect x=\"" + Number(box.x1) + "\" y=\"" +
             Number(box.y1) + "\" width=\"" + Number(box.x2 - box.x1 + 1) + "\" height=\"" +
             Number(box.y2 - box.y1 + 1) + "\"/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
    clip_open_ = true;
  }
  void Line(double x1, double y1, double x2, double y2, double grey) override {
    body_ += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) +
             "\" y2=\"" + Number(y2) + "\" stroke=\"" + Colour(grey) + "\"/>\n";
  }
  void Fill(double x, double y, double w, double h, double grey) override {
    body_ += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(w) +
             "\" height=\"" + Number(h) + "\" fill=\"" + Colour(grey) + "\"/>\n";
  }
  void Text(const TextRun& run, double grey) override {
    const double size = 8.0 * run.char_size;
    const std::string utf8 = Cp437ToUtf8(run.text);
    body_ += "<text x=\"" + Number(run.box.x1) + "\" y=\"" +
             Number(run.box.y1 + kBaselineRows * run.char_size) + "\" font-size=\"" + Number(size) +
             "\" textLength=\"" + Number(run.box.x2 - run.box.x1 + 1) +
             "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + Colour(grey) + "\">" + XmlText(utf8) +
             "</text>\n";
  }
  std::string Document() const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" "
           "viewBox=\"0 0 640 480\" font-family=\"monospace\" stroke-linecap=\"square\" "
           "stroke-width=\"1\">\n" +
           body_ + (clip_open_ ? "</g>\n" : "") + "</svg>\n";
  }

 private:
  std::string body_;
  PixelBox clip_;
  bool clip_open_ = false;
  int clips_ = 0;
};

class CairoCanvas : public Canvas {
 public:
  explicit CairoCanvas(cairo_t* cr) : cr_(cr) {
    cairo_set_line_width(cr_, 1);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
    cairo_select_font_face(cr_, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }
  void Clip(const PixelBox& box) override {
    cairo_reset_clip(cr_);
    cairo_rectangle(cr_, box.x1, box.y1, box.x2 - box.x1 + 1, box.y2 - box.y1 + 1);
    cairo_clip(cr_);
  }
  void Line(double x1, double y1, double x2, double y2, double grey) override {
    cairo_set_source_rgb(cr_, grey, grey, grey);
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    cairo_stroke(cr_);
  }
  void Fill(double x, double y, double w, double h, double grey) override {
    cairo_set_source_rgb(cr_, grey, grey, grey);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
  }
  // The text is stretched to the width of the 8 x 8 characters it replaces.
  void Text(const TextRun& run, double grey) override {
    const std::string utf8 = Cp437ToUtf8(run.text);
    cairo_save(cr_);
    cairo_set_font_size(cr_, 8.0 * run.char_size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, utf8.c_str(), &extents);
    const double wanted = run.box.x2 - run.box.x1 + 1;
    cairo_translate(cr_, run.box.x1, run.box.y1 + kBaselineRows * run.char_size);
    if (extents.x_advance > 0) cairo_scale(cr_, wanted / extents.x_advance, 1);
    cairo_set_source_rgb(cr_, grey, grey, grey);
    cairo_move_to(cr_, 0, 0);
    cairo_show_text(cr_, utf8.c_str());
    cairo_restore(cr_);
  }

 private:
  cairo_t* cr_;
};

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string SvgPlotDocument(const GraphRecorder& recorder) {
  SvgCanvas canvas;
  Replay(recorder, canvas);
  return canvas.Document();
}

bool PdfPlotDocument(const GraphRecorder& recorder, std::string& bytes) {
  bytes.clear();
  // cairo writes to memory: the page is whole before any byte reaches the
  // disk.
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(AppendToString, &bytes, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  {
    CairoCanvas canvas(cr);
    Replay(recorder, canvas);
  }
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  // The font caches of cairo and fontconfig are given back: the command
  // draws one page, and a leak checker sees nothing left behind.
  cairo_debug_reset_static_data();
  FcFini();
  return ok;
}

int WriteSvgPlot(const std::string& path, const GraphRecorder& recorder) {
  return ReplaceHostFile(path, SvgPlotDocument(recorder));
}

int WritePdfPlot(const std::string& path, const GraphRecorder& recorder) {
  std::string bytes;
  if (!PdfPlotDocument(recorder, bytes)) return EIO;
  return ReplaceHostFile(path, bytes);
}

}  // namespace korvelan
