/*
 * Polls mouse and keyboard in a loop until Leave is set. Typing changes only the shadow cells of
 * the current row; CommitCoefficientRow carries them into AppState, and ShowCoefficients redraws
 * the rows from AppState. Typed text therefore has to be committed before a redraw, which would
 * overwrite it, and before CoefRow changes, because the commit reads the row that CoefRow names.
 */
#include "editors/CoefficientEditor.h"

#include "editors/CoefficientEditorInternal.h"
#include "editors/EditorInput.h"
#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/Feedback.h"
#include "ui/Input.h"
#include "ui/ShadowScreen.h"

namespace korvelan {

namespace {

constexpr int kKeyBackspace = 8, kKeyDelete127 = 127;
constexpr int kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27;
constexpr int kFocusCount = 4;

bool OnCoefficientRow(const CoefficientEditorState& s) {
  return s.Focus == kFocusValue || s.Focus == kFocusStatus;
}

// A successful commit is followed by a redraw, which replaces the typed text with its FormatReal
// form. After a refused one nothing is redrawn, so the typed text stays for correction.
bool CommitOrBeep(const CoefficientEditorState& s) {
  if (!CommitCoefficientRow(s)) {
    Beep();
    return false;
  }
  ShowCoefficients();
  return true;
}

void Toggle(const CoefficientEditorState& s) {
  const int k = CoefficientOfRow(s);
  // Without coefficients the cursor still stands on row 13, which gives k = 1 with 0 slots, so the
  // upper check stops the toggle.
  if (k < 1 || k > CoefficientSlots()) return;
  int16_t& fixed = App().CoefficientFixed[k];
  fixed = fixed != 0 ? 0 : 1;
  ShowCoefficients();
}

// Every coefficient back to 1 and adjusted; the cursor on the first row.
void ResetCoefficients(CoefficientEditorState& s) {
  AppState& app = App();
  for (int k = 1; k <= CoefficientSlots(); ++k) {
    app.Coefficients[k] = 1.0;
    app.CoefficientFixed[k] = 0;
  }
  MarkFitStale(app);
  ShowCoefficients();
  s.Focus = kFocusValue;
  s.CoefRow = kFirstCoefRow;
  s.CursorColumn = kValueStartColumn;
}

void RunButton(CoefficientEditorState& s, int button) {
  if (button == kFocusReset)
    ResetCoefficients(s);
  else
    s.Leave = true;
}

// Leaving the value field needs a readable number; otherwise the focus stays where it is.
void MoveFocus(CoefficientEditorState& s, int focus) {
  if (s.Focus == kFocusValue && focus != kFocusValue && !CommitOrBeep(s)) return;
  s.Focus = focus;
  if (focus == kFocusValue) s.CursorColumn = kValueStartColumn;
}

// The commit comes before the range check, so Up on the first row still stores and reformats the
// value although the cursor does not move.
void MoveRow(CoefficientEditorState& s, int step) {
  if (!CommitOrBeep(s)) return;
  const int row = s.CoefRow + step;
  if (row >= kFirstCoefRow && row <= LastCoefRow()) s.CoefRow = row;
}

// Keys that write into the value field.
bool HandleValueEdit(CoefficientEditorState& s, int key) {
  // Returns true when the key is used up here; false hands keys such as Up, Tab or Enter on to the
  // switch in HandleKey.
  AppState& app = App();
  const CellField field = ValueField(s.CoefRow);
  if (key < 256 && IsNumberFieldKey(key)) {
    TypeIntoField(field, s.CursorColumn, static_cast<char>(key));
  } else if (key == kKeyBackspace || key == kKeyDelete127) {
    // Nothing is deleted on the first cell, so the return skips marking the fit stale. The two
    // arrow branches return early for the same reason.
    if (s.CursorColumn <= field.first_column) return true;
    BackspaceInField(field, s.CursorColumn);
  } else if (key == rawkey::kDel) {
    DeleteInField(field, s.CursorColumn);
  } else if (key == rawkey::kLeft) {
    if (s.CursorColumn > field.first_column) --s.CursorColumn;
    return true;
  } else if (key == rawkey::kRight) {
    if (s.CursorColumn < field.last_column) ++s.CursorColumn;
    return true;
  } else {
    return false;
  }
  MarkFitStale(app);
  ShowShadow();
  return true;
}

void HandleKey(CoefficientEditorState& s, int key) {
  // The value field gets the key first, so the Left and Right cases below serve only the status
  // and button focus.
  if (s.Focus == kFocusValue && HandleValueEdit(s, key)) return;
  switch (key) {
    case rawkey::kF3:
      if (OnCoefficientRow(s)) {
        // Only the cells are blanked; the coefficient keeps its value until a commit. An empty
        // field is not a number, so a commit of this row is refused until one is typed.
        BlankField(ValueField(s.CoefRow), s.CursorColumn);
        MarkFitStale(App());
        ShowShadow();
      }
      break;
    case rawkey::kLeft:
      if (s.Focus == kFocusEnd) s.Focus = kFocusReset;
      break;
    case rawkey::kRight:
      if (s.Focus == kFocusReset) s.Focus = kFocusEnd;
      break;
    case rawkey::kUp:
    case rawkey::kDown:
      if (OnCoefficientRow(s)) MoveRow(s, key == rawkey::kUp ? -1 : 1);
      break;
    case kKeyEnter:
      if (s.Focus == kFocusValue) {
        // Enter on the last row commits it and leaves the cursor there.
        if (CommitOrBeep(s) && s.CoefRow < LastCoefRow()) {
          ++s.CoefRow;
          s.CursorColumn = kValueStartColumn;
        }
      } else if (s.Focus == kFocusStatus) {
        Toggle(s);
      } else {
        RunButton(s, s.Focus);
      }
      break;
    case kKeyTab:
      // Focus runs from 1 to 4, so the remainder is taken before adding 1: 3 gives 4, and 4 gives
      // 1.
      MoveFocus(s, s.Focus % kFocusCount + 1);
      break;
    case rawkey::kShiftTab:
      // One step back without a negative remainder: 1 gives 3 % 4 + 1 = 4, and 4 gives 6 % 4 + 1 =
      // 3.
      MoveFocus(s, (s.Focus + 2) % kFocusCount + 1);
      break;
    case kKeyEsc:
      // A row with an unreadable number keeps the editor open.
      if (CommitOrBeep(s)) s.Leave = true;
      break;
    default:
      break;
  }
}

void HandleClick(CoefficientEditorState& s, int column, int row) {
  // Mouse positions count from 1 and shadow cells from 0, so shadow row 13 is clicked as row 14.
  // With three coefficients rows 14 to 16 match; with none the range 14 to 13 is empty.
  const bool on_row = row >= kFirstCoefRow + 1 && row <= 13 + CoefficientSlots();
  if (on_row && column >= 12 && column <= 24) {
    s.Focus = kFocusValue;
    // Set before the commit, so when the commit is refused the clicked column applies to the old
    // row.
    s.CursorColumn = column - 1;
    // A row that cannot be committed keeps the cursor, without a beep.
    if (CommitCoefficientRow(s)) {
      s.CoefRow = row - 1;
      ShowCoefficients();
    }
  } else if (on_row && column >= 32 && column <= 37) {
    // Commits the row being left, so it has to come before CoefRow takes the clicked row.
    if (!CommitOrBeep(s)) return;
    s.Focus = kFocusStatus;
    s.CoefRow = row - 1;
    Toggle(s);
  } else if (row == 15 && ((column >= 52 && column <= 56) || (column >= 66 && column <= 70))) {
    if (!CommitOrBeep(s)) return;
    s.Focus = column <= 56 ? kFocusReset : kFocusEnd;
    RunButton(s, s.Focus);
  }
}

void HandleMouse(CoefficientEditorState& s) {
  if (!App().MousePresent) return;
  int column = 0, row = 0;
  bool left = false, right = false;
  ReadMouse(column, row, left, right);
  if (!left) return;
  HandleClick(s, column, row);
  // Without this wait a button still held down would be handled again on the next pass of the
  // loop, and a status would flip back.
  WaitForMouseRelease();
}

}  // namespace

// The value is read back from the screen, so a value with more digits than
// FormatReal shows is stored as shown once its row is left.
bool CommitCoefficientRow(const CoefficientEditorState& s) {
  // Without coefficients there is no row to read (the frame is there).
  if (CoefficientSlots() == 0) return true;
  AppState& app = App();
  // The commit relies on ShowCoefficients having drawn this row, as both the value and the flag
  // come from its cells.
  const int k = CoefficientOfRow(s);
  double value = 0;
  const bool accepted = ReadFieldNumber(ValueField(s.CoefRow), value);
  // The rounding to the shown digits is a change of the coefficient too.
  if (app.Coefficients[k] != value) MarkFitStale(app);
  // A refused number arrives here as 0 and is stored as 0, while the typed text remains on the
  // screen.
  app.Coefficients[k] = value;
  // The screen text decides the flag, so a change of CoefficientFixed must be redrawn before the
  // next commit or it is undone here. Text other than "-FIXE-" counts as adjusted.
  app.CoefficientFixed[k] = FieldText(StatusField(s.CoefRow)) == "-FIXE-" ? 1 : 0;
  return accepted;
}

void CoefficientEditor() {
  SetUpDialogMouse();
  SetTextCursor(true);
  ClearShadow();
  ShowShadow();
  DrawCoefficientScreen();
  // Fills the cells that the first commit will read, and shows the titles and frames drawn just
  // before.
  ShowCoefficients();
  CoefficientEditorState s;
  PlaceCoefficientCursor(s);

  while (!s.Leave) {
    HandleMouse(s);
    // Leave is tested again because a click may just have set it; a waiting key is then left
    // unread.
    if (!s.Leave && keyboard().KeyPressed()) HandleKey(s, ReadEditorKey());
    PlaceCoefficientCursor(s);
  }

  ShowMouseCursor(false);
  SetTextCursor(false);
}

}  // namespace korvelan
