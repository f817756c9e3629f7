#pragma once
// Start-up's restoring of the working state kept between runs.

namespace korvelan {

// Fills AppState from the state files after the start-up pause, then compiles
// FormulaText (which sets CoefficientCount) and loads the printer set-up.
void RestoreState();

}  // namespace korvelan
