#include "plot/PlotDrawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/Graph.h"
#include "plot/PlotInput.h"
#include "plot/PlotScale.h"
#include "plot/PlotterSpace.h"
#include "plot/ScreenBanner.h"
#include "ui/NumberDisplay.h"

namespace korvelan {

namespace {

constexpr int kFrameWidth = kXIntervals * kUnitsPerGraduation;   // 512
constexpr int kFrameHeight = kYIntervals * kUnitsPerGraduation;  // 256
constexpr int kAxisOverhang = 8;
constexpr size_t kFormulaFirstLine = 50;

// Sample states of the curve.
constexpr int kSampleGood = 0;
constexpr int kSampleFailed = 2;

void TextAt(Graph& graph, int column, int row, std::string_view text) {
  graph.OutTextXY(TextCellX(graph, column), TextCellY(graph, row), text);
}

std::string CutToLabelBuffer(std::string text) {
  if (text.size() > kLabelBufferLength) text.resize(kLabelBufferLength);
  return text;
}

void DrawFrame(Graph& graph, PenState& pen) {
  PenTo(graph, pen, 0, 0, pen::kMove);
  PenTo(graph, pen, 0, kFrameHeight + kAxisOverhang, pen::kDraw);
  PenTo(graph, pen, 0, kFrameHeight, pen::kMove);
  PenTo(graph, pen, kFrameWidth, kFrameHeight, pen::kDraw);
  PenTo(graph, pen, kFrameWidth, 0, pen::kDraw);
  PenTo(graph, pen, kFrameWidth + kAxisOverhang, 0, pen::kMove);
  PenTo(graph, pen, 0, 0, pen::kDraw);
}

void DrawGraduations(Graph& graph, PenState& pen) {
  for (int i = 0; i <= kXIntervals; ++i) {
    PenTo(graph, pen, kUnitsPerGraduation * i, -4, pen::kMove);
    PenTo(graph, pen, kUnitsPerGraduation * i, 4, pen::kDraw);
  }
  for (int i = 0; i <= kYIntervals; ++i) {
    PenTo(graph, pen, -2, kUnitsPerGraduation * i, pen::kMove);
    PenTo(graph, pen, 2, kUnitsPerGraduation * i, pen::kDraw);
  }
}

void DrawGridCrosses(Graph& graph, PenState& pen) {
  for (int i = 1; i < kXIntervals; ++i) {
    for (int j = 1; j < kYIntervals; ++j) {
      int x = kUnitsPerGraduation * i, y = kUnitsPerGraduation * j;
      PenTo(graph, pen, x, y - 2, pen::kMove);
      PenTo(graph, pen, x, y + 2, pen::kDraw);
      PenTo(graph, pen, x - 1, y, pen::kMove);
      PenTo(graph, pen, x + 1, y, pen::kDraw);
    }
  }
}

// "AXE X *10" with the exponent one row higher, after the "*10", as a
// superscript; an exponent of 1 shows "*10" alone, 0 no factor at all.
void DrawAxisTitle(Graph& graph, int column, int row, std::string_view name, int exponent) {
  if (exponent != 0 && exponent != 1)
    TextAt(graph, column, row - 1, "         " + std::to_string(exponent));
  std::string title(name);
  if (exponent != 0) title += " *10";
  TextAt(graph, column, row, title);
}

void DrawGraduationLabels(Graph& graph, const PlotScale& scale) {
  for (int i = 0; i <= kXIntervals; ++i)
    TextAt(graph, 8 * i + 9, 22,
           CutToLabelBuffer(GraduationLabel(scale.XMin / scale.XPower + i * scale.XMantissa)));
  for (int i = 0; i <= kYIntervals; ++i)
    TextAt(graph, 0, 21 - 4 * i,
           CutToLabelBuffer(GraduationLabel(scale.YMin / scale.YPower + i * scale.YMantissa)));
}

// A cross on every point inside the frame, edges included.
void DrawPointMarkers(Graph& graph, PenState& pen, const PlotScale& scale, const PlotInput& input) {
  const size_t points = std::min(input.point_x.size(), input.point_y.size());
  for (size_t i = 0; i < points; ++i) {
    double x = input.point_x[i], y = input.point_y[i];
    if (!(x >= scale.XMin && x <= scale.XMax && y >= scale.YMin && y <= scale.YMax)) continue;
    double px = WorldToPlotterX(scale, x), py = WorldToPlotterY(scale, y);
    PenTo(graph, pen, PlotterUnits(px - 2), PlotterUnits(py), pen::kMove);
    PenTo(graph, pen, PlotterUnits(px + 2), PlotterUnits(py), pen::kDraw);
    PenTo(graph, pen, PlotterUnits(px), PlotterUnits(py - 4), pen::kMove);
    PenTo(graph, pen, PlotterUnits(px), PlotterUnits(py + 4), pen::kDraw);
  }
}

void DrawLegend(Graph& graph, const PlotInput& input) {
  bool of_formula = input.plot_function_mode == 1;
  if (input.has_function && of_formula) {
    const std::string f(input.formula_text);
    TextAt(graph, 24, 1, "F(x)=" + f.substr(0, kFormulaFirstLine));
    if (f.size() > kFormulaFirstLine) TextAt(graph, 29, 2, f.substr(kFormulaFirstLine));
  }
  if (input.has_coefficients && of_formula) {
    for (size_t k = 0; k < input.coefficients.size(); ++k) {
      const int i = static_cast<int>(k);
      std::string text(1, static_cast<char>('A' + i));
      text += "=" + FormatReal(input.coefficients[k], input.exponent_display);
      TextAt(graph, 24 + 17 * (i % 3), 3 + i / 3, CutToLabelBuffer(text));
    }
  }
  if (input.fit_accepted && of_formula)
    TextAt(graph, 24, 0,
           CutToLabelBuffer("DISTANCE=" + FormatReal(input.fit_distance, input.exponent_display)));
  else if (input.plot_function_mode == 0)
    TextAt(graph, 24, 0, " LISSAGE DES POINTS ");
}

void DrawBanner(Graph& graph) {
  int x0 = TextCellX(graph, 10), y0 = TextCellY(graph, 24);
  for (int i = 0; i < kBannerColumns; ++i)
    for (int j = 0; j < kBannerRows; ++j)
      if (BannerPixel(i, j)) graph.Line(x0 + i, y0 + j, x0 + i, y0 + j);
}

}  // namespace

std::string GraduationLabel(double value) {
  char buffer[400];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("?");
  if (text == "-0.0") text = "0.0";
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

void DrawCurve(Graph& graph, PenState& pen, double x_low, double x_high, double x_step,
               double y_low, double y_high, double y_step, const PlotFunction& function) {
  // The plotter position of a good sample, its value held inside the frame.
  auto position = [&](double x, double v, int16_t& px, int16_t& py) {
    if (v > y_high) v = y_high;
    if (v < y_low) v = y_low;
    px = PlotterUnits((x - x_low) / x_step * kUnitsPerGraduation);
    py = PlotterUnits((v - y_low) / y_step * kUnitsPerGraduation);
  };
  // An evaluation that gives no finite number is a failure like an error.
  auto evaluate = [&](double x, double& v) {
    int16_t error = 0;
    v = function(x, error);
    return error == 0 && std::isfinite(v);
  };
  PenTo(graph, pen, 0, 0, pen::kMove);
  int state = kSampleGood;
  double v = 0;
  int16_t px = 0, py = 0;
  if (evaluate(x_low, v)) {
    position(x_low, v, px, py);
    PenTo(graph, pen, px, py, pen::kMove);
  } else {
    state = kSampleFailed;
  }
  const int samples = graph.GetMaxX();
  for (int i = 0; i <= samples; ++i) {
    int pen_code = state == kSampleFailed ? pen::kMove : pen::kDraw;
    state = kSampleGood;
    double x = (x_high - x_low) * i / samples + x_low;
    if (!evaluate(x, v)) {
      state = kSampleFailed;
      continue;
    }
    position(x, v, px, py);
    PenTo(graph, pen, px, py, pen_code);
  }
}

void DrawPlotOn(Graph& graph, PenState& pen, const PlotScale& scale, const PlotInput& input,
                const PlotFunction& function) {
  graph.SetTextJustify(bgi::LeftText, bgi::TopText);
  graph.SetTextStyle(bgi::DefaultFont, bgi::HorizDir, 1);
  graph.SetViewPort(0, 0, graph.GetMaxX(), graph.GetMaxY(), true);
  PenTo(graph, pen, kFrameOriginX, kFrameOriginY, pen::kNewOrigin);
  DrawFrame(graph, pen);
  DrawGraduations(graph, pen);
  DrawGridCrosses(graph, pen);
  DrawAxisTitle(graph, 0, 3, "AXE Y", scale.YExponent);
  DrawAxisTitle(graph, 64, 24, "AXE X", scale.XExponent);
  DrawGraduationLabels(graph, scale);
  DrawPointMarkers(graph, pen, scale, input);
  DrawLegend(graph, input);
  if (input.has_coefficients || input.plot_function_mode == 0)
    DrawCurve(graph, pen, scale.XMin, scale.XMax, scale.XStep, scale.YMin, scale.YMax, scale.YStep,
              function);
  DrawBanner(graph);
}

}  // namespace korvelan
