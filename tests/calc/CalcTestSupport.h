#pragma once
// A headless PC with F compiled from a text and its coefficients set, and a
// script written as a list of tokens, for the tests of the calculation
// commands.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "formula/Compiler.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan::calctest {

class CalcCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    pc.fe().SetMousePresent(true);
    DetectMouse();
  }

  // Compiles F and gives its coefficients A, B, ... the values.
  void SetFunction(std::string text, std::vector<double> coefficients) {
    int16_t count = 0, error = 0;
    CompileFunction(text, count, error);
    ASSERT_EQ(error, 0) << text;
    ASSERT_EQ(static_cast<size_t>(count), coefficients.size()) << text;
    AppState& app = App();
    app.FormulaText = text;
    app.CoefficientCount = count;
    app.FunctionMissing = 0;
    app.CoefficientsMissing = 0;
    for (size_t k = 0; k < coefficients.size(); ++k) app.Coefficients[k + 1] = coefficients[k];
  }

  void SetPoints() {
    AppState& app = App();
    for (int i = 1; i <= 5; ++i) {
      app.PointX[static_cast<size_t>(i)] = i;
      app.PointY[static_cast<size_t>(i)] = i * i;
    }
    app.PointCount = 5;
    app.PointsMissing = 0;
  }

  // "Enter" and "Esc" are keys, "@left" and "@right" clicks, anything else
  // is typed.
  void Script(std::initializer_list<std::string_view> tokens) {
    for (std::string_view t : tokens) {
      if (t == "Enter" || t == "Esc")
        pc.fe().Key(t);
      else if (t == "@left")
        pc.fe().ClickCell(1, 1, 1);
      else if (t == "@right")
        pc.fe().ClickCell(1, 1, 2);
      else
        pc.fe().Type(t);
    }
  }

  // Runs the command on the script; true when it returned by itself.
  bool Run(const std::function<void()>& command, std::initializer_list<std::string_view> tokens) {
    Script(tokens);
    return RunScript(command);
  }

  std::string Line(int row) { return ScreenLine(textScreen(), row); }

  HeadlessPc pc;
};

}  // namespace korvelan::calctest
