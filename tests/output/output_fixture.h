#pragma once
// A headless PC with a plot to send out: six points, a fitted straight line
// with its coefficients and its distance, the printer set-up of the
// defaults, and helpers to answer the outputs' questions.

#include <gtest/gtest.h>

#include <string>

#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "graph/PlotScale.h"
#include "output/PrinterSetup.h"
#include "output/RasterHeap.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    AppState& app = App();
    const double xs[] = {1, 2, 3, 4, 5, 6};
    const double ys[] = {2.1, 3.9, 6.2, 7.8, 10.1, 12.0};
    app.PointCount = 6;
    for (int i = 0; i < 6; ++i) {
      app.PointX[static_cast<size_t>(i + 1)] = xs[i];
      app.PointY[static_cast<size_t>(i + 1)] = ys[i];
    }
    app.PointsMissing = 0;
    app.FormulaText = "A*X+B";
    int16_t count = 0, error = 0;
    CompileFunction(app.FormulaText, count, error);
    ASSERT_EQ(error, 0);
    app.CoefficientCount = count;
    app.Coefficients[1] = 1.98;
    app.Coefficients[2] = 0.04;
    app.FunctionMissing = 0;
    app.CoefficientsMissing = 0;
    app.FitState = 0;
    app.FitDistance = 0.0123;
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
