// The entry point of korvelan-picture.so for the figures and the screen's
// pictures (built with hidden symbols, so that these addresses are the
// module's and not the loader's forwarders of the same names).

#include "output/PictureModule.h"

extern "C" __attribute__((visibility("default"))) const korvelan::PictureModule*
korvelan_picture_module(int version) {
  using namespace korvelan;
  static const PictureModule table{&RenderFigure,    &EncodeScreenPng, &WriteScreenPng,
                                   &SvgPlotDocument, &PdfPlotDocument, &WriteSvgPlot,
                                   &WritePdfPlot};
  return version == kPictureModuleVersion ? &table : nullptr;
}
