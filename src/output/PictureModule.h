#pragma once
// The pictures of the batch `plot` (the figure, the screen as PNG, PDF or
// SVG) are drawn in the module korvelan-picture.so, with cairo, libpng,
// fontconfig and freetype: a fit or an evaluation never loads them. The
// program calls these functions through forwarders of the same signatures
// (PictureModuleCalls.cpp) that load the module the first time
// (platform/ModuleLoader.h). The terminal's pictures (chafa) are in the
// same module, behind a table of their own.

#include "output/Figure.h"
#include "output/PngFile.h"
#include "output/VectorPlot.h"

namespace korvelan {

inline constexpr char kPictureModuleFile[] = "korvelan-picture.so";
inline constexpr char kPictureModuleEntry[] = "korvelan_picture_module";
// Changes with the table's layout or the types it passes.
inline constexpr int kPictureModuleVersion = 1;

struct PictureModule {
  decltype(&RenderFigure) render_figure;
  decltype(&EncodeScreenPng) encode_screen_png;
  decltype(&WriteScreenPng) write_screen_png;
  decltype(&SvgPlotDocument) svg_plot_document;
  decltype(&PdfPlotDocument) pdf_plot_document;
  decltype(&WriteSvgPlot) write_svg_plot;
  decltype(&WritePdfPlot) write_pdf_plot;
};

}  // namespace korvelan
