#include "plot/GraphicsMode.h"

#include <string_view>

#include "platform/Graph.h"
#include "platform/Machine.h"

namespace korvelan {

namespace {

// The linked drivers and fonts, in registration order, by the names their
// failures are reported under.
constexpr std::string_view kLinkedDrivers[] = {"CGA", "EGA/VGA", "Herc", "AT&T", "PC 3270"};
constexpr std::string_view kLinkedFonts[] = {"Gothic", "SansSerif", "Small", "Triplex"};

// Text mode: the mouse driver's space is 640 x 200 whatever the adapter.
constexpr int kTextMouseWidth = 640;
constexpr int kTextMouseHeight = 200;

[[noreturn]] void RegistrationFailed(std::string_view name) {
  crt().Write(name);
  crt().Write(": ");
  crt().WriteLn(Graph::GraphErrorMsg(graph().GraphResult()));
  TheMachine().Exit(1);
}

}  // namespace

GraphicsState& TheGraphicsState() {
  static GraphicsState state;
  return state;
}

void OpenGraphics() {
  Graph& g = graph();
  for (std::string_view name : kLinkedDrivers)
    if (g.RegisterBGIdriver(name) < 0) RegistrationFailed(name);
  for (std::string_view name : kLinkedFonts)
    if (g.RegisterBGIfont(name) < 0) RegistrationFailed(name);
  GraphicsState& state = TheGraphicsState();
  state.GraphDriver = bgi::Detect;
  g.InitGraph(state.GraphDriver, state.GraphMode, "");
  mouse().SetScreenSpace(g.GetMaxX() + 1, g.GetMaxY() + 1);
}

void CloseGraphics() {
  graph().CloseGraph();
  graph().RestoreCrtMode();
  crt().HighVideo();
  mouse().SetScreenSpace(kTextMouseWidth, kTextMouseHeight);
}

}  // namespace korvelan
