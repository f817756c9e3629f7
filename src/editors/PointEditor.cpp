/*
 * Runs the event loop of the point table: each pass polls the mouse, then the keyboard, and then
 * runs a button if one was chosen. Focus says where keys go and Action what to run: 3 to 13 start
 * a button, 14 ends the loop, 1 and 2 mean plain editing. Typed characters exist only on the
 * screen until CommitRow reads them back into AppState, so the handlers commit before they leave a
 * row, and a refusal keeps the cursor on it.
 */
#include "editors/PointEditor.h"

#include <algorithm>

#include "editors/EditorInput.h"
#include "editors/PointEditorInternal.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/Feedback.h"
#include "ui/Input.h"
#include "ui/ShadowScreen.h"

namespace korvelan {

namespace {

constexpr int kKeyBackspace = 8, kKeyDelete127 = 127;
constexpr int kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27;
// Must match the table's height: rows 3 to 23 make 23 - 3 + 1 = 21.
constexpr int kPageSize = 21;  // points on the screen

bool InTable(const PointEditorState& s) {
  return s.Focus == kFocusX || s.Focus == kFocusY;
}

CellField CurrentField(const PointEditorState& s) {
  return s.Focus == kFocusX ? XField(s.CursorRow) : YField(s.CursorRow);
}

// Commits the row and shows what it now holds; a refusal beeps.
bool CommitOrBeep(const PointEditorState& s) {
  if (!CommitRow(s)) {
    Beep();
    return false;
  }
  ShowPoints(s.FirstShown);
  return true;
}

// The lowest row the cursor may reach: the one after the last point, never
// beyond point 100.
int LastReachableRow(const PointEditorState& s) {
  // With 5 points shown from point 1 this gives 6 - 1 + 3 = row 8, the free row where point 6 can
  // be typed.
  const int last_point = std::min<int>(App().PointCount + 1, kMaxPoints);
  return std::clamp(last_point - s.FirstShown + kFirstTableRow, kFirstTableRow, kLastTableRow);
}

// The row must be committed before this or any other move, because ShowPoints redraws the table
// and would wipe out text not yet read back.
void MoveUp(PointEditorState& s) {
  if (s.CursorRow > kFirstTableRow)
    --s.CursorRow;
  else if (s.FirstShown > 1)
    --s.FirstShown;
  ShowPoints(s.FirstShown);
}

void MoveDown(PointEditorState& s) {
  const int k = PointOfRow(s);
  // The free row after the last point is as far down as the cursor goes, and point 100 has no such
  // row.
  if (k > App().PointCount || k >= kMaxPoints) return;
  if (s.CursorRow < kLastTableRow)
    ++s.CursorRow;
  else
    ++s.FirstShown;
  ShowPoints(s.FirstShown);
}

void PageUp(PointEditorState& s) {
  s.FirstShown = std::max(1, s.FirstShown - kPageSize);
  s.CursorRow = kFirstTableRow;
  ShowPoints(s.FirstShown);
}

void PageDown(PointEditorState& s) {
  const int count = App().PointCount;
  // With 50 points the first one shown goes 1, 22, 43 and then 50, the last point alone at the
  // top. With 20 points or fewer the view stays and only the cursor returns to the first row.
  if (count >= s.FirstShown + kPageSize && s.FirstShown < 79 && count > 20)
    s.FirstShown += kPageSize;
  else if (count > 20)
    s.FirstShown = count;
  s.CursorRow = kFirstTableRow;
  ShowPoints(s.FirstShown);
}

// The focus arrives on a field or a button by Tab or Shift+Tab.
void EnterFocus(PointEditorState& s) {
  if (s.Focus == kFocusX) {
    s.CursorColumn = kXStartColumn;
    s.Action = kFocusX;
  } else if (s.Focus == kFocusY) {
    s.CursorColumn = kYStartColumn;
    s.Action = kFocusY;
  } else {
    ShowPoints(s.FirstShown);
  }
}

// Tab, Shift+Tab and Esc act the same on the fields and on the buttons.
bool HandleCommonKey(PointEditorState& s, int key) {
  switch (key) {
    case kKeyTab:
      // Tab from X stays on the same row and needs no commit; from Y it leaves the table.
      if (s.Focus == kFocusY && !CommitOrBeep(s)) return true;
      // Cycles through 1 to 14: 13 gives 14, and 14 gives 1.
      s.Focus = s.Focus % kButtonEnd + 1;
      EnterFocus(s);
      return true;
    case rawkey::kShiftTab:
      if (s.Focus == kFocusX && !CommitOrBeep(s)) return true;
      // One step back in the same cycle: 1 gives 13 % 14 + 1 = 14, and 2 gives 14 % 14 + 1 = 1.
      s.Focus = (s.Focus + 12) % kButtonEnd + 1;
      EnterFocus(s);
      return true;
    case kKeyEsc:
      // Esc ends the editor the way FIN does, keeping the changes, but not while the row is
      // refused.
      if (CommitOrBeep(s)) s.Action = kButtonEnd;
      return true;
    default:
      return false;
  }
}

void HandleFieldKey(PointEditorState& s, int key) {
  AppState& app = App();
  const CellField field = CurrentField(s);
  // The range is tested first because the key is narrowed to a char below.
  if (key < 256 && IsNumberFieldKey(key)) {
    TypeIntoField(field, s.CursorColumn, static_cast<char>(key));
    MarkFitStale(app);
    ShowShadow();
    return;
  }
  switch (key) {
    case kKeyBackspace:
    case kKeyDelete127:
      if (s.CursorColumn > field.first_column) {
        BackspaceInField(field, s.CursorColumn);
        MarkFitStale(app);
        ShowShadow();
      }
      break;
    case rawkey::kDel:
      DeleteInField(field, s.CursorColumn);
      MarkFitStale(app);
      ShowShadow();
      break;
    case rawkey::kF3:
      BlankField(field, s.CursorColumn);
      MarkFitStale(app);
      ShowShadow();
      break;
    case rawkey::kLeft:
      if (s.CursorColumn > field.first_column) --s.CursorColumn;
      break;
    case rawkey::kRight:
      if (s.CursorColumn < field.last_column) ++s.CursorColumn;
      break;
    case rawkey::kUp:
      if (CommitOrBeep(s)) MoveUp(s);
      break;
    case rawkey::kDown:
      if (CommitOrBeep(s)) MoveDown(s);
      break;
    case rawkey::kPgUp:
      if (CommitOrBeep(s)) PageUp(s);
      break;
    case rawkey::kPgDn:
      if (CommitOrBeep(s)) PageDown(s);
      break;
    case kKeyEnter:
      // Enter goes from X to Y on the same row, then from Y to X on the next one, so points can be
      // typed in sequence; the commit waits until the pair is complete.
      if (s.Focus == kFocusX) {
        s.Focus = s.Action = kFocusY;
        s.CursorColumn = kYStartColumn;
      } else if (CommitOrBeep(s)) {
        s.Focus = s.Action = kFocusX;
        s.CursorColumn = kXStartColumn;
        MoveDown(s);
      }
      break;
    default:
      HandleCommonKey(s, key);
  }
}

// Buttons are laid out in two columns: odd focus values on the left.
void HandleButtonKey(PointEditorState& s, int key) {
  int focus = s.Focus;
  switch (key) {
    case rawkey::kUp:
      // Two steps stay in the same column: 5 goes to 3, while 3 and 4 are the top row and stay.
      if (focus > kButtonSave) focus -= 2;
      break;
    case rawkey::kDown:
      if (focus < kButtonClear) focus += 2;
      break;
    case rawkey::kLeft:
      if (focus % 2 == 0) --focus;
      break;
    case rawkey::kRight:
      if (focus % 2 == 1) ++focus;
      break;
    case kKeyEnter:
      s.Action = s.Focus;
      return;
    default:
      HandleCommonKey(s, key);
      return;
  }
  // At an edge the focus is unchanged and nothing is redrawn.
  if (focus != s.Focus) {
    s.Focus = focus;
    EnterFocus(s);
  }
}

void HandleClick(PointEditorState& s, int column, int row) {
  // Mouse cells are 1-based: columns 12 to 24 are the X field's shadow columns 11 to 23, and rows
  // 4 to 24 the table rows 3 to 23.
  const bool x_field = column >= 12 && column <= 24;
  const bool y_field = column >= 32 && column <= 44;
  if ((x_field || y_field) && row >= 4 && row <= 24) {
    s.Focus = s.Action = x_field ? kFocusX : kFocusY;
    s.CursorColumn = column - 1;
    // A row that cannot be committed keeps the cursor, without a beep.
    if (CommitRow(s)) {
      s.CursorRow = std::min(row - 1, LastReachableRow(s));
      ShowPoints(s.FirstShown);
    }
    return;
  }
  if (column == 28 && (row == 4 || row == 5 || row == 23 || row == 24)) {
    if (!CommitOrBeep(s)) return;
    const int count = App().PointCount;
    if (row == 5 && s.FirstShown > 1) --s.FirstShown;
    // Scrolling may go one row past the last point, to show the free row: 21 points can be shown
    // from 2. It stops at 80, where the bottom row holds point 100.
    if (row == 23 && count >= s.FirstShown + 20 && s.FirstShown < 80) ++s.FirstShown;
    if (row == 4) PageUp(s);
    if (row == 24) PageDown(s);
    ShowPoints(s.FirstShown);
    return;
  }
  const int button = PointButtonAt(column, row);
  if (button != 0 && CommitOrBeep(s)) s.Focus = s.Action = button;
}

void HandleMouse(PointEditorState& s) {
  if (!App().MousePresent) return;
  int column = 0, row = 0;
  bool left = false, right = false;
  ReadMouse(column, row, left, right);
  if (!left) return;
  HandleClick(s, column, row);
  // Without this wait a held button would be handled again on the next pass, scrolling several
  // lines for one click.
  WaitForMouseRelease();
}

}  // namespace

void PointEditor() {
  AppState& app = App();
  SetUpDialogMouse();
  SetTextCursor(true);
  PointEditorState s;
  ClearShadow();
  DrawPointEditorFrame();
  ShowPoints(s.FirstShown);
  PlacePointEditorCursor(s);

  while (s.Action != kButtonEnd) {
    HandleMouse(s);
    // A click that chose a button is served before further keys. Asking KeyPressed first keeps the
    // loop polling the mouse while no key is waiting.
    if (s.Action < kFirstPointButton && keyboard().KeyPressed()) {
      const int key = ReadEditorKey();
      if (InTable(s))
        HandleFieldKey(s, key);
      else
        HandleButtonKey(s, key);
    }
    if (s.Action >= kFirstPointButton && s.Action < kButtonEnd) RunPointButton(s);
    PlacePointEditorCursor(s);
  }

  // Settled on leaving, from the final count.
  app.PointsMissing = app.PointCount < 2 ? 1 : 0;
  ShowMouseCursor(false);
  SetTextCursor(false);
}

}  // namespace korvelan
