/*
 * Holds the twelve buttons beside the point table, finds the one under the mouse and runs the
 * chosen one on AppState. The editor commits the row being typed before a button gets to run, so
 * the operations work on points and not on half-typed text. Once points have changed the fit is
 * marked stale; then the table is redrawn and Focus and Action go back to a field, which keeps the
 * button from running again on the next pass.
 */
#include <iterator>

#include "editors/PointEditorInternal.h"
#include "editors/PointFile.h"
#include "editors/PointTableOperations.h"
#include "state/AppState.h"
#include "ui/Feedback.h"
#include "ui/Input.h"
#include "ui/ShadowScreen.h"

namespace korvelan {

namespace {

// Left-column buttons at shadow column 51, right-column ones at 65.
constexpr PointButton kPointButtons[] = {
    {kButtonLoad, " CHARGER ", "", 6, 51},
    {kButtonSave, " SAUVER  ", "", 6, 65},
    {kButtonInsert, " INSERER ", " 1 POINT ", 8, 51},
    {kButtonDelete, "SUPPRIMER", "LE POINT ", 8, 65},
    {kButtonLogX, "  LOG X  ", "", 11, 51},
    {kButtonLogY, "  LOG Y  ", "", 11, 65},
    {kButtonExpX, "  EXP X  ", "", 13, 51},
    {kButtonExpY, "  EXP Y  ", "", 13, 65},
    {kButtonSwapOne, "  X<->Y  ", " 1 POINT ", 15, 51},
    {kButtonSwapAll, "  X<->Y  ", "  TOUT   ", 15, 65},
    {kButtonClear, " EFFACER ", "  TOUT   ", 18, 51},
    {kButtonEnd, "   FIN   ", "", 18, 65},
};
// Checks the number of entries, 14 - 3 + 1 = 12, but not their order, which PointButtonOf relies
// on: entry i must have focus i + 3.
static_assert(std::size(kPointButtons) == kButtonEnd - kFirstPointButton + 1);

constexpr int kButtonWidth = 9;

PointTable Table(AppState& app) {
  return {app.PointX, app.PointY, app.PointCount};
}

void MarkChanged() {
  MarkFitStale(App());
}

// Back to the first point, the cursor on the X field of the first row.
void ResetView(PointEditorState& s) {
  s.FirstShown = 1;
  s.CursorRow = kFirstTableRow;
  s.CursorColumn = kXStartColumn;
}

void RedrawFrame() {
  ClearShadow();
  DrawPointEditorFrame();
}

// The mouse cursor is hidden during the file dialog, and the frame is drawn afresh afterwards. A
// load starts again at point 1, because the old scroll position may lie beyond the new last point.
void RunFileButton(PointEditorState& s, bool load) {
  ShowMouseCursor(false);
  if (load) {
    LoadPointFile();
    SetTextCursor(true);
  } else {
    SavePointFile();
  }
  ShowMouseCursor(true);
  if (load) {
    ResetView(s);
    MarkChanged();
  }
  RedrawFrame();
}

}  // namespace

const PointButton& PointButtonOf(int focus) {
  return kPointButtons[focus - kFirstPointButton];
}

int PointButtonAt(int mouse_column, int mouse_row) {
  for (const PointButton& b : kPointButtons) {
    const int first_column = b.column + 1;  // 1-based
    if (mouse_column < first_column || mouse_column >= first_column + kButtonWidth) continue;
    // Table rows are 0-based, mouse rows 1-based: " INSERER " at row 8, column 51 with two lines
    // answers on rows 9 and 10, columns 52 to 60.
    const int last_row = b.row + (b.bottom.empty() ? 1 : 2);
    if (mouse_row >= b.row + 1 && mouse_row <= last_row) return b.focus;
  }
  return 0;
}

void RunPointButton(PointEditorState& s) {
  AppState& app = App();
  const int k = PointOfRow(s);
  switch (s.Action) {
    case kButtonLoad:
      RunFileButton(s, true);
      break;
    case kButtonSave:
      RunFileButton(s, false);
      break;
    case kButtonInsert:
      if (InsertPoint(Table(app), k)) {
        s.CursorColumn = kXStartColumn;
        MarkChanged();
      } else {
        Beep();
      }
      break;
    case kButtonDelete:
      if (DeletePoint(Table(app), k))
        MarkChanged();
      else
        Beep();
      break;
    case kButtonLogX:
      if (LogColumn(app.PointX, app.PointCount)) MarkChanged();
      break;
    case kButtonLogY:
      if (LogColumn(app.PointY, app.PointCount)) MarkChanged();
      break;
    case kButtonExpX:
      if (ExpColumn(app.PointX, app.PointCount)) MarkChanged();
      break;
    case kButtonExpY:
      if (ExpColumn(app.PointY, app.PointCount)) MarkChanged();
      break;
    case kButtonSwapOne:
      if (SwapPoint(Table(app), k)) MarkChanged();
      break;
    case kButtonSwapAll:
      SwapAllPoints(Table(app));
      MarkChanged();
      break;
    case kButtonClear:
      // Only the count is reset; the coordinates stay in the arrays but are no longer points.
      app.PointCount = 0;
      ResetView(s);
      MarkChanged();
      break;
    default:
      return;
  }
  ShowPoints(s.FirstShown);
  // Moving the focus to a button leaves the cursor column alone, so it still tells which field was
  // last in use.
  const bool in_x = s.CursorColumn >= kXFirstColumn && s.CursorColumn <= kXLastColumn;
  s.Focus = s.Action = in_x ? kFocusX : kFocusY;
  PlacePointEditorCursor(s);
}

}  // namespace korvelan
