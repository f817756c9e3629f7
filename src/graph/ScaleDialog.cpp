#include "graph/ScaleDialog.h"

#include <string>
#include <string_view>

#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "plot/PlotScale.h"
#include "ui/FieldInput.h"
#include "ui/NumberDisplay.h"

namespace korvelan {

namespace {

constexpr int kLimitWidth = 9;  // " 1.23E+05"
constexpr double kMinimumSpan = 0.001;
constexpr double kUpperLimitFactor = 0.999999;

std::string Limit(double x) {
  return FormatExponent(x, kLimitWidth);
}

// Asks one limit until what is typed reads as a real. Each attempt starts
// from the value shown in the prompt, so that an empty answer after a typing
// error keeps it rather than the 0 of the failed reading.
double AskLimit(std::string_view name, double value) {
  const std::string prompt = std::string(name) + "(" + Limit(value) + ")=";
  for (;;) {
    double typed = value;
    int16_t error = 0;
    crt().Write(prompt);
    ReadReal(typed, error);
    if (error == 0) return typed;
  }
}

}  // namespace

ScaleLimits ChooseScaleLimits(const ScaleLimits& current, const ScaleLimits& typed) {
  ScaleLimits chosen = current;
  if (typed.x_low + kMinimumSpan < typed.x_high) {
    chosen.x_low = typed.x_low;
    chosen.x_high = typed.x_high;
  }
  if (typed.y_low + kMinimumSpan < typed.y_high) {
    chosen.y_low = typed.y_low;
    chosen.y_high = typed.y_high;
  }
  chosen.x_high *= kUpperLimitFactor;
  chosen.y_high *= kUpperLimitFactor;
  return chosen;
}

ScaleLimits ScaleDialog(const PlotScale& scale) {
  Crt& c = crt();
  c.WriteLn(Limit(scale.YMax).append(" ┌─────────────────────┐"_cp));
  c.WriteLn("          │                     │"_cp);
  c.WriteLn(Limit(scale.YMin).append(" └─────────────────────┘"_cp));
  c.WriteLn("          " + Limit(scale.XMin) + "  " + Limit(scale.XMax));
  c.WriteLn();
  const ScaleLimits current{scale.XMin, scale.XMax, scale.YMin, scale.YMax};
  ScaleLimits typed = current;
  typed.x_low = AskLimit("xmin", current.x_low);
  typed.x_high = AskLimit("xmax", current.x_high);
  typed.y_low = AskLimit("ymin", current.y_low);
  typed.y_high = AskLimit("ymax", current.y_high);
  return ChooseScaleLimits(current, typed);
}

}  // namespace korvelan
