#pragma once
// A headless PC with F = A*X+B (A = 2, B = 1) compiled, an accepted fit and a
// user's point table of five points, for the tests of the differential
// equation commands, and a script written as the answers to their questions.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "frontend/headless/Headless.h"
#include "platform/Machine.h"
#include "shell/ProgramState.h"
#include "state/AppState.h"

namespace korvelan::odetest {

class OdeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    AppState& app = App();
    app.FormulaText = "A*X+B";
    int16_t error = 0;
    CompileFunction(app.FormulaText, app.CoefficientCount, error);
    ASSERT_EQ(error, 0);
    app.Coefficients[1] = 2;
    app.Coefficients[2] = 1;
    app.FunctionMissing = 0;
    app.CoefficientsMissing = 0;
    app.FitState = 0;
    app.ReservedFlag = 0;
    for (int i = 1; i <= 5; ++i) {
      app.PointX[static_cast<size_t>(i)] = i;
      app.PointY[static_cast<size_t>(i)] = 10 * i;
    }
    app.PointCount = 5;
    app.PointsMissing = 0;
  }

  // The key O of the first question, then each answer typed and ended by
  // Enter (an empty answer is Enter alone).
  void Answers(std::initializer_list<std::string_view> answers) {
    pc.fe().Type("O");
    for (std::string_view a : answers) pc.fe().Type(a).Key("Enter");
  }

  // Runs the command on the script; true when it returned by itself.
  static bool Run(const std::function<void()>& command) { return RunScript(command); }

  static std::string Line(int row) { return ScreenLine(textScreen(), row); }

  static double PointX(int i) { return App().PointX[static_cast<size_t>(i)]; }
  static double PointY(int i) { return App().PointY[static_cast<size_t>(i)]; }

  // F = A*X+B works again with its coefficients: 2 * 3 + 1.
  static void ExpectFunctionBack() {
    const AppState& app = App();
    EXPECT_EQ(app.FormulaText, "A*X+B");
    EXPECT_EQ(app.CoefficientCount, 2);
    int16_t error = -1;
    EXPECT_EQ(EvaluateFormula(TheCompiledFormula(), 0, 3, &app.Coefficients[1], error), 7);
    EXPECT_EQ(error, 0);
  }

  // The user's five points are still there.
  static void ExpectUserPoints() {
    const AppState& app = App();
    ASSERT_EQ(app.PointCount, 5);
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(PointX(i), i);
      EXPECT_EQ(PointY(i), 10 * i);
    }
    EXPECT_EQ(app.PointsMissing, 0);
  }

  HeadlessPc pc;
};

}  // namespace korvelan::odetest
