#include "editors/PointEditorInternal.h"
#include "state/AppState.h"

namespace korvelan {

// The row is accepted when both fields hold numbers (a row after the table
// then becomes its last point) or when both are empty on a row after the
// table. Both values are stored either way, 0 for a field that is not a
// number, so a point whose X was cleared reads 0 until a number is typed.
bool CommitRow(const PointEditorState& s) {
  AppState& app = App();
  const CellField x_field = XField(s.CursorRow), y_field = YField(s.CursorRow);
  double x = 0, y = 0;
  const bool x_ok = ReadFieldNumber(x_field, x);
  const bool y_ok = ReadFieldNumber(y_field, y);
  const bool both_empty = FieldText(x_field).empty() && FieldText(y_field).empty();

  const int k = PointOfRow(s);
  // The rows below point 100 have nowhere to store a point.
  if (k < 1 || k > kMaxPoints) return both_empty;

  // Reading back what the screen shows can round a value to the digits
  // shown: that is a change of the table like any other.
  bool changed = k <= app.PointCount && (app.PointX[k] != x || app.PointY[k] != y);
  app.PointX[k] = x;
  app.PointY[k] = y;
  bool accepted = false;
  if (x_ok && y_ok) {
    accepted = true;
    if (k > app.PointCount) {
      app.PointCount = static_cast<int16_t>(k);
      changed = true;
    }
  } else {
    accepted = both_empty && k > app.PointCount;
  }
  if (changed) MarkFitStale(app);
  return accepted;
}

}  // namespace korvelan
