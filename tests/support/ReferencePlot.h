#pragma once
// The reference plot of the graph and output tests: a fitted straight line
// through six points, with its two coefficients and its distance, on the
// automatic scale. The formula may be longer (a title on two lines) as long
// as it keeps two coefficients.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "formula/Compiler.h"
#include "plot/PlotScale.h"
#include "state/AppState.h"

namespace korvelan::test_support {

inline void MakeReferencePlotState(const std::string& formula = "A*X+B") {
  ResetAppState();
  AppState& app = App();
  const double xs[] = {1, 2, 3, 4, 5, 6};
  const double ys[] = {2.1, 3.9, 6.2, 7.8, 10.1, 12.0};
  app.PointCount = 6;
  for (int i = 0; i < 6; ++i) {
    app.PointX[static_cast<size_t>(i + 1)] = xs[i];
    app.PointY[static_cast<size_t>(i + 1)] = ys[i];
  }
  app.PointsMissing = 0;
  app.FormulaText = formula;
  int16_t count = 0, error = 0;
  CompileFunction(app.FormulaText, count, error);
  ASSERT_EQ(error, 0);
  app.CoefficientCount = count;
  app.Coefficients[1] = 1.98;
  app.Coefficients[2] = 0.04;
  app.FunctionMissing = 0;
  app.CoefficientsMissing = 0;
  app.FitState = fit_state::kAccepted;
  app.FitDistance = 0.0123;
}

}  // namespace korvelan::test_support
