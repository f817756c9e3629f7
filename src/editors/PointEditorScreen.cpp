/*
 * Composes the point editor's display in the shadow screen and places the text cursor. The frame,
 * titles and buttons are drawn apart from the table rows, and only ShowPoints ends with
 * ShowShadow, so the frame drawing relies on a later call to bring it out. The points and their
 * count are read from AppState, while the caller passes the first visible point.
 */
#include "editors/PointEditorInternal.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/NumberDisplay.h"
#include "ui/ShadowScreen.h"

namespace korvelan {

namespace {

constexpr uint8_t kTextAttr = 0x0F;
constexpr uint8_t kTitleAttr = 0x70;
constexpr int kScrollColumn = 27;
constexpr int kIndexColumn = 5;

constexpr uint8_t kPageUpMark = 0x1E, kUpMark = 0x18, kDownMark = 0x19, kPageDownMark = 0x1F;

std::string RightAligned(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

void SetScrollCell(int row, bool marked, uint8_t mark) {
  SetShadowChar(row, kScrollColumn, marked ? mark : ' ');
}

}  // namespace

void DrawPointEditorFrame() {
  PutShadowText(0, 23, "MODIFICATION DE LA TABLE DE POINTS", kTitleAttr);
  DrawShadowFrame(2, 10, 24, 24);
  SetShadowChar(2, 17, 'X');
  DrawShadowFrame(2, 30, 24, 44);
  SetShadowChar(2, 37, 'Y');
  for (int focus = kFirstPointButton; focus <= kButtonEnd; ++focus) {
    const PointButton& b = PointButtonOf(focus);
    PutShadowText(b.row, b.column, b.top, kTitleAttr);
    if (!b.bottom.empty()) PutShadowText(b.row + 1, b.column, b.bottom, kTitleAttr);
  }
}

void ShowPoints(int first) {
  const AppState& app = App();
  const std::string blank(13, ' ');
  for (int row = kFirstTableRow; row <= kLastTableRow; ++row) {
    const int k = first + row - kFirstTableRow;
    PutShadowText(row, kIndexColumn, RightAligned(k, 3), kTextAttr);
    // The second test keeps k inside the arrays: PointX[k] and PointY[k] are read only when shown
    // is true. Other rows get 13 blanks, which wipe the values of an earlier view.
    const bool shown = k <= app.PointCount && k <= kMaxPoints;
    PutShadowText(row, kXFirstColumn, shown ? FormatReal(app.PointX[k]) : blank, kTextAttr);
    PutShadowText(row, kYFirstColumn, shown ? FormatReal(app.PointY[k]) : blank, kTextAttr);
  }
  // The trailing blanks cover old characters when the count gets shorter, as from 100 to 9.
  PutShadowText(3, 51, "Il y a " + std::to_string(app.PointCount) + " point(s)   ", kTextAttr);

  const int count = app.PointCount;
  // With 30 points and first at 25, this is true although 25 + 20 lies past the end: the page mark
  // in row 23 shows while the single-step mark in row 22 stays off.
  const bool more_below = first < count && count >= 21;
  const bool can_scroll = first > 1 || more_below;
  for (int row = kFirstTableRow; row <= kLastTableRow; ++row) {
    SetShadowAttr(row, kScrollColumn, can_scroll ? kTitleAttr : kTextAttr);
    SetShadowChar(row, kScrollColumn, ' ');
  }
  SetScrollCell(3, first > 1, kPageUpMark);
  SetScrollCell(4, first > 1, kUpMark);
  SetScrollCell(22, first + 20 <= count && first + 20 < kMaxPoints, kDownMark);
  SetScrollCell(23, more_below, kPageDownMark);
  ShowShadow();
}

void PlacePointEditorCursor(const PointEditorState& s) {
  if (s.Focus == kFocusX || s.Focus == kFocusY) {
    // Shadow cells count from 0, GotoXY from 1 and with the column first.
    crt().GotoXY(s.CursorColumn + 1, s.CursorRow + 1);
    return;
  }
  const PointButton& b = PointButtonOf(s.Focus);
  crt().GotoXY(b.column + 5, b.row + 1);
}

}  // namespace korvelan
