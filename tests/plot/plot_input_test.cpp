// What the plot and the page read of the working state: flags as they are,
// the coefficients and the points as views into the state, cut to their
// limits.

#include "plot/PlotInput.h"

#include <gtest/gtest.h>

#include "state/AppState.h"

namespace korvelan {
namespace {

TEST(PlotInputOf, TakesWhatAPlotShowsFromTheState) {
  AppState app;
  app.FormulaText = "A*X";
  app.FunctionMissing = 0;
  app.FitState = fit_state::kAccepted;
  app.PlotFunctionMode = 0;
  app.FitDistance = 0.25;
  app.ExponentDisplay = true;
  app.Coefficients[1] = 7;
  struct Case {
    int16_t coefficient_count, point_count;
    size_t coefficients, points;
  };
  const Case cases[] = {{2, 3, 2, 3}, {9, 150, 6, 100}, {-1, -3, 0, 0}};
  for (const Case& c : cases) {
    app.CoefficientCount = c.coefficient_count;
    app.PointCount = c.point_count;
    const PlotInput input = PlotInputOf(app);
    EXPECT_EQ(input.coefficients.size(), c.coefficients) << c.coefficient_count;
    EXPECT_EQ(input.point_x.size(), c.points) << c.point_count;
    EXPECT_EQ(input.point_y.size(), c.points) << c.point_count;
    if (c.coefficients > 0) {
      EXPECT_EQ(input.coefficients.data(), &app.Coefficients[1]);
    }
    if (c.points > 0) {
      EXPECT_EQ(input.point_y.data(), &app.PointY[1]);
    }
  }
  const PlotInput input = PlotInputOf(app);
  EXPECT_EQ(input.formula_text, "A*X");
  EXPECT_TRUE(input.has_function);
  EXPECT_FALSE(input.has_coefficients);
  EXPECT_TRUE(input.fit_accepted);
  EXPECT_EQ(input.plot_function_mode, 0);
  EXPECT_EQ(input.fit_distance, 0.25);
  EXPECT_TRUE(input.exponent_display);
}

}  // namespace
}  // namespace korvelan
