#pragma once
// The full-screen editor of the point table: the user types and corrects
// points, scrolls through up to 100 of them and applies the whole-table
// operations of its twelve buttons. It works on AppState directly (no undo).

namespace korvelan {

// Runs until FIN or Esc; PointsMissing says afterwards whether there are at
// least two points.
void PointEditor();

}  // namespace korvelan
