#pragma once
// What the parts of the coefficient editor share: its state, the value field
// of a row, the screen and the row commit.

#include "editors/CellField.h"

namespace korvelan {

inline constexpr int kFirstCoefRow = 13;  // row 12 + k holds coefficient k
inline constexpr int kValueFirstColumn = 11, kValueLastColumn = 23, kValueStartColumn = 17;
inline constexpr int kStatusFirstColumn = 31, kStatusLastColumn = 36;

// Focus values.
inline constexpr int kFocusValue = 1, kFocusStatus = 2, kFocusReset = 3, kFocusEnd = 4;

struct CoefficientEditorState {
  int CoefRow = kFirstCoefRow;
  int CursorColumn = kValueStartColumn;
  int Focus = kFocusValue;
  bool Leave = false;
};

inline int CoefficientOfRow(const CoefficientEditorState& s) {
  return s.CoefRow - 12;
}
inline CellField ValueField(int row) {
  return {row, kValueFirstColumn, kValueLastColumn};
}
inline CellField StatusField(int row) {
  return {row, kStatusFirstColumn, kStatusLastColumn};
}
// CoefficientCount, within 0..6.
int CoefficientSlots();
// The row of the last coefficient (the first row when there is none).
int LastCoefRow();

// The titles, the function line, the two frames and the buttons.
void DrawCoefficientScreen();
// One row per coefficient: "A=", FormatReal of the value, the status text;
// then the shadow is shown.
void ShowCoefficients();
void PlaceCoefficientCursor(const CoefficientEditorState& s);

// Reads the value and the status of the cursor's row back from the screen;
// false (the caller beeps) when the value is not a number.
bool CommitCoefficientRow(const CoefficientEditorState& s);

}  // namespace korvelan
