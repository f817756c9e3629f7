// The figures and the screen's pictures as the program sees them: each call
// goes to korvelan-picture.so, loaded at the first. Without the module (its
// reason said on standard error) each answers as its drawing failing does.

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "output/PictureModule.h"
#include "platform/ModuleLoader.h"

namespace korvelan {

namespace {

const PictureModule* Pictures() {
  static const PictureModule* const module =
      LoadModule<PictureModule>(kPictureModuleFile, kPictureModuleEntry, kPictureModuleVersion);
  return module;
}

}  // namespace

FigureResult RenderFigure(const Figure& figure, FigureFormat format) {
  if (const PictureModule* pictures = Pictures()) return pictures->render_figure(figure, format);
  FigureResult result;
  result.status = FigureStatus::kDrawFailed;
  result.message = std::string("le module ") + kPictureModuleFile + " manque ou ne se charge pas";
  return result;
}

bool EncodeScreenPng(int width, int height, const std::vector<uint8_t>& pixels,
                     std::string& bytes) {
  const PictureModule* pictures = Pictures();
  return pictures && pictures->encode_screen_png(width, height, pixels, bytes);
}

int WriteScreenPng(const std::string& path, int width, int height,
                   const std::vector<uint8_t>& pixels) {
  const PictureModule* pictures = Pictures();
  return pictures ? pictures->write_screen_png(path, width, height, pixels) : EIO;
}

std::string SvgPlotDocument(const GraphRecorder& recorder) {
  const PictureModule* pictures = Pictures();
  return pictures ? pictures->svg_plot_document(recorder) : std::string();
}

bool PdfPlotDocument(const GraphRecorder& recorder, std::string& bytes) {
  const PictureModule* pictures = Pictures();
  return pictures && pictures->pdf_plot_document(recorder, bytes);
}

int WriteSvgPlot(const std::string& path, const GraphRecorder& recorder) {
  const PictureModule* pictures = Pictures();
  return pictures ? pictures->write_svg_plot(path, recorder) : EIO;
}

int WritePdfPlot(const std::string& path, const GraphRecorder& recorder) {
  const PictureModule* pictures = Pictures();
  return pictures ? pictures->write_pdf_plot(path, recorder) : EIO;
}

}  // namespace korvelan
