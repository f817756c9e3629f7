#pragma once
// What a plot shows of the program's data, read by the drawing on the
// graphics screen and by the printed page alike: both take it as an
// argument, so neither includes the working state.

#include <cstdint>
#include <span>
#include <string_view>

namespace korvelan {

struct AppState;

// The caller fills it (from the working state with PlotInputOf) and keeps
// what it points to alive while it is used.
struct PlotInput {
  std::string_view formula_text;         // CP437, as the legend and the title show it
  bool has_function = false;             // a formula is defined
  bool has_coefficients = false;         // its coefficients are defined
  bool fit_accepted = false;             // the last fit stands: its distance is shown
  int16_t plot_function_mode = 1;        // 1 the formula is plotted, 0 the smoothing curve
  std::span<const double> coefficients;  // A, B, ... in order (at most 6)
  std::span<const double> point_x;       // the points in table order
  std::span<const double> point_y;       // as many as point_x
  double fit_distance = 0;
  bool exponent_display = false;  // numbers in exponent form
};

// What a plot shows of `app`: its formula, flags, coefficients (at most 6)
// and points (at most 100), its fit distance and its number display. The
// input points into `app`, which must outlive it.
PlotInput PlotInputOf(const AppState& app);

}  // namespace korvelan
