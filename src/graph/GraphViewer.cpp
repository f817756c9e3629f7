#include "graph/GraphViewer.h"

#include "graph/GraphMenu.h"
#include "graph/GraphOutputs.h"
#include "graph/ScaleDialog.h"
#include "graph/ZoomSelect.h"
#include "platform/Machine.h"
#include "plot/GraphicsMode.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotScale.h"

namespace korvelan {

namespace {

constexpr double kZoomFrameLeft = 80;
constexpr double kZoomFrameBottom = 174;
constexpr double kZoomUnitsX = 64;
constexpr double kZoomUnitsY = 32;

// Every redraw leaves graphics mode, clears the text screen and enters it
// again.
void ReenterGraphics() {
  CloseGraphics();
  crt().ClrScr();
  OpenGraphics();
}

// The upper edges handed back are dropped here, because DrawPlot reads them from the shared scale.
void Graduate(const ScaleLimits& l) {
  double x_max = 0, y_max = 0;
  AdjustScale(l.x_low, l.x_high, l.y_low, l.y_high, x_max, y_max);
}

void RunViewer() {
  enum class Next { kAutoScale, kDraw, kMenu };
  Next next = Next::kAutoScale;
  for (;;) {
    if (next == Next::kAutoScale) ComputeAutoScale();
    if (next != Next::kMenu) DrawPlot();
    const PlotScale& scale = ThePlotScale();
    char c = GraphMenu();
    if (const GraphOutput* output = GraphOutputOf(c)) {
      std::function<void()> run = GraphOutputRunner(c);
      if (run && OfferGraphOutput(*output, run)) return;
      // A declined output leaves the graph on screen, so only the menu runs again.
      next = Next::kMenu;
      continue;
    }
    switch (c) {
      case 'N':
        ReenterGraphics();
        next = Next::kAutoScale;
        break;
      case 'E': {
        CloseGraphics();
        crt().ClrScr();
        ScaleLimits limits = ScaleDialog(scale);
        OpenGraphics();
        Graduate(limits);
        next = Next::kDraw;
        break;
      }
      case 'Z': {
        int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Starting from the current limits means that a non-zero result from ZoomSelect redraws
        // the same range.
        ScaleLimits limits{scale.XMin, scale.XMax, scale.YMin, scale.YMax};
        if (ZoomSelect(x1, y1, x2, y2) == 0) limits = ZoomLimits(scale, x1, y1, x2, y2);
        ReenterGraphics();
        Graduate(limits);
        next = Next::kDraw;
        break;
      }
      default:
        return;
    }
  }
}

}  // namespace

// Screen y grows downward, so y2 gives the low limit and y1 the high one. With XMin 10 and XStep
// 5, x1 = 144 gives (144 - 80) / 64 * 5 + 10 = 15.
ScaleLimits ZoomLimits(const PlotScale& scale, int x1, int y1, int x2, int y2) {
  return {(x1 - kZoomFrameLeft) / kZoomUnitsX * scale.XStep + scale.XMin,
          (x2 - kZoomFrameLeft) / kZoomUnitsX * scale.XStep + scale.XMin,
          (kZoomFrameBottom - y2) / kZoomUnitsY * scale.YStep + scale.YMin,
          (kZoomFrameBottom - y1) / kZoomUnitsY * scale.YStep + scale.YMin};
}

void ShowGraph() {
  OpenGraphics();
  RunViewer();
  CloseGraphics();
}

}  // namespace korvelan
