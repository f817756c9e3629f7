#pragma once
// A headless PC with a plot to send out: six points, a fitted straight line
// with its coefficients and its distance, the printer set-up of the
// defaults, and helpers to answer the outputs' questions.

#include <gtest/gtest.h>

#include <string>

#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "output/PrinterSetup.h"
#include "output/RasterHeap.h"
#include "plot/PlotScale.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "support/ReferencePlot.h"
#include "ui/Input.h"

namespace korvelan {

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    test_support::MakeReferencePlotState();
    AppState& app = App();
    app.DefaultDrive = 'C';
    app.PrinterSetup = DefaultPrinterSetup();
    ComputeAutoScale();
  }
  void TearDown() override { ResetProgramState(); }

  // The answer to an O/N question: a typed text, "Esc", or a click ("left",
  // "right") with the mouse present.
  void Answer(const std::string& how) {
    if (how == "left" || how == "right") {
      pc.fe().SetMousePresent(true);
      DetectMouse();
      pc.fe().ClickCell(40, 13, how == "left" ? 1 : 2);
    } else if (how == "Esc") {
      pc.fe().Key("Esc");
    } else {
      pc.fe().Type(how);
    }
  }
  // A zoomed scale, as the viewer leaves it after ZOOM.
  static void Zoom() { ThePlotScale() = GraduateLimits(2, 3, 5, 6); }

  HeadlessPc pc;
};

}  // namespace korvelan
