#pragma once
// The text-mode dialog in which the user types the limits of the graph.

namespace korvelan {

struct PlotScale;

// The limits to graduate after the dialog.
struct ScaleLimits {
  double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
};

// Which typed limits are taken: an axis whose lower limit is not at least
// 0.001 below its upper limit keeps the limits it had. Both upper limits are
// then lowered by a millionth, so that a typed 8 does not ask for a ninth
// interval.
ScaleLimits ChooseScaleLimits(const ScaleLimits& current, const ScaleLimits& typed);

// Shows the current frame limits around a small frame, asks xmin, xmax, ymin
// and ymax (an empty answer keeps the value, an invalid one asks again) and
// returns the limits to graduate.
ScaleLimits ScaleDialog(const PlotScale& scale);

}  // namespace korvelan
