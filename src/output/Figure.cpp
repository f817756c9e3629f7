#include "output/Figure.h"

#include "output/FigureCairo.h"
#include "output/FigureLayout.h"
#include "output/FigureSvg.h"

namespace korvelan {

FigureResult RenderFigure(const Figure& figure, FigureFormat format) {
  FigureResult result;
  FigurePage page;
  result.status = PageOf(figure, format, page, result.message);
  if (result.status != FigureStatus::kOk) return result;
  bool drawn = false;
  {
    const CairoTextMeter meter;
    const FigureLaidOut laid_out =
        LayoutFigure(figure, page, [&meter](const std::string& utf8, double size, bool bold) {
          return meter.Width(utf8, size, bold);
        });
    result.status = laid_out.status;
    result.message = laid_out.message;
    if (result.status == FigureStatus::kOk) {
      const Scene& scene = laid_out.layout.scene;
      if (format == FigureFormat::kSvg) {
        const std::string svg = SceneSvg(scene);
        result.bytes.assign(svg.begin(), svg.end());
        drawn = true;
      } else {
        drawn = format == FigureFormat::kPng ? DrawScenePng(scene, figure.dpi, result.bytes)
                                             : DrawScenePdf(scene, result.bytes);
      }
    }
  }
  ReleaseFontCaches();
  if (result.status == FigureStatus::kOk && !drawn) {
    result.status = FigureStatus::kDrawFailed;
    result.message = "la figure n'a pas pu être dessinée (cairo).";
  }
  return result;
}

}  // namespace korvelan
