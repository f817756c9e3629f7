#include "smooth/SmoothCommand.h"

#include <string_view>

#include "graph/GraphViewer.h"
#include "platform/Cp437.h"
#include "platform/Crt.h"
#include "platform/Machine.h"
#include "plot/SmoothingCurve.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

struct Refusal {
  int16_t status;
  std::string_view reason;
  bool mouse_answers;  // a click continues as well as a key
};

constexpr Refusal kRefusals[] = {
    {smooth_status::kTooFewPoints, "Pas assez de points"_cp, false},
    {smooth_status::kEqualAbscissae, "2 abscisses identiques"_cp, true},
    {smooth_status::kPointsTooClose, "Abscisses trop proches"_cp, true},
};

// Under "Lissage en cours": why there is no curve, then the wait.
void ReportRefusal(int16_t status) {
  // A status not in the table falls through with no message and no wait.
  for (const Refusal& r : kRefusals) {
    if (r.status != status) continue;
    crt().WriteLn("Lissage impossible"_cp);
    crt().WriteLn(r.reason);
    crt().WriteLn();
    crt().WriteLn("Taper une touche"_cp);
    if (r.mouse_answers) {
      while (!PollInput()) {
      }
    } else {
      ReadKeyCode();
    }
    return;
  }
}

}  // namespace

void SmoothCommand() {
  AppState& app = App();
  app.PlotFunctionMode = 1;
  crt().ClrScr();
  crt().WriteLn("Lissage en cours"_cp);
  const int16_t status = SmoothPoints(app.PointX, app.PointY, app.PointCount, TheSmoothingCurve());
  if (status == smooth_status::kBuilt) {
    // Set before the viewer opens, so that its plots draw the curve and not F.
    app.PlotFunctionMode = 0;
    ShowGraph();
  } else {
    ReportRefusal(status);
  }
  app.PlotFunctionMode = 1;
}

}  // namespace korvelan
