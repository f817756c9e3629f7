#pragma once
// What the parts of the point editor share: its state, the two fields of a
// table row, the button table, the screen and the row commit.

#include <cstdint>
#include <string_view>

#include "editors/CellField.h"

namespace korvelan {

inline constexpr int kFirstTableRow = 3;  // shadow rows of the table
inline constexpr int kLastTableRow = 23;
inline constexpr int kXFirstColumn = 11, kXLastColumn = 23, kXStartColumn = 17;
inline constexpr int kYFirstColumn = 31, kYLastColumn = 43, kYStartColumn = 37;

// Focus values: the two fields, then the buttons 3..14.
inline constexpr int kFocusX = 1;
inline constexpr int kFocusY = 2;
inline constexpr int kFirstPointButton = 3;
inline constexpr int kButtonLoad = 3, kButtonSave = 4, kButtonInsert = 5, kButtonDelete = 6;
inline constexpr int kButtonLogX = 7, kButtonLogY = 8, kButtonExpX = 9, kButtonExpY = 10;
inline constexpr int kButtonSwapOne = 11, kButtonSwapAll = 12, kButtonClear = 13;
inline constexpr int kButtonEnd = 14;

struct PointEditorState {
  int FirstShown = 1;  // point on the first table row
  int CursorRow = kFirstTableRow;
  int CursorColumn = kXStartColumn;
  int Focus = kFocusX;
  int Action = kFocusX;  // the button to run (3..14) or the current field
};

// The point of the cursor's row.
inline int PointOfRow(const PointEditorState& s) {
  return s.FirstShown + s.CursorRow - kFirstTableRow;
}
inline CellField XField(int row) {
  return {row, kXFirstColumn, kXLastColumn};
}
inline CellField YField(int row) {
  return {row, kYFirstColumn, kYLastColumn};
}

// A button: its one or two lines of text from (row, column), shadow
// coordinates; it answers the mouse on those rows, 9 cells wide.
struct PointButton {
  int focus;
  std::string_view top;
  std::string_view bottom;  // empty for a one-line button
  int row;
  int column;
};
// The button with that focus value (3..14).
const PointButton& PointButtonOf(int focus);
// The button under a 1-based mouse cell, or 0.
int PointButtonAt(int mouse_column, int mouse_row);
// Runs s.Action (3..13), redraws, and gives the focus back to the field of
// the cursor column.
void RunPointButton(PointEditorState& s);

// The title, the X and Y frames and the twelve buttons (after ClearShadow).
void DrawPointEditorFrame();
// Rows 3..23 from point `first`, the point count and the scroll column;
// then the shadow is shown.
void ShowPoints(int first);
// The hardware cursor on the field cell or the focused button.
void PlacePointEditorCursor(const PointEditorState& s);

// Reads the cursor's row back from the screen into the point of that row;
// false (the caller beeps) when the row cannot be left as it is.
bool CommitRow(const PointEditorState& s);

}  // namespace korvelan
