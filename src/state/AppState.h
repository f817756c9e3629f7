#pragma once
// state/: the working state at the bottom of the program, its record layouts
// and the files that keep it between runs.
//
// The working state of the program: one global record that every command
// reads and changes. Arrays keep the program's 1-based indexing: element 0
// is unused, PointX[1..100], Coefficients[1..6].
//
// Every change of F, of a coefficient value or of the point table makes the
// fit stale (MarkFitStale); only an accepted fit leaves FitState at
// kAccepted; a failed or rejected fit sets kFailed.

#include <array>
#include <cstdint>
#include <string>

#include "limits/Limits.h"

namespace korvelan {

// The values of FitState (kept as these numbers in the state and
// application files).
namespace fit_state {
inline constexpr int16_t kAccepted = 0;  // fitted and accepted
inline constexpr int16_t kStale = 1;     // changed, or never fitted
inline constexpr int16_t kFailed = 2;    // failed, or rejected by the user
}  // namespace fit_state

struct AppState {
  std::string FormulaText;  // CP437, at most 255 characters
  int16_t FunctionMissing = 1;
  int16_t CoefficientsMissing = 1;
  int16_t PointsMissing = 1;
  int16_t FitState = fit_state::kStale;
  int16_t ReservedFlag = 1;
  int16_t PlotFunctionMode = 1;
  int16_t OdeOrder = 0;
  int16_t PointCount = 0;        // 0..100
  int16_t CoefficientCount = 0;  // 0..6
  std::array<double, kMaxPoints + 1> PointX{};
  std::array<double, kMaxPoints + 1> PointY{};
  std::array<double, kMaxCoefficients + 1> Coefficients{0, 1, 1, 1, 1, 1, 1};
  std::array<int16_t, kMaxCoefficients + 1> CoefficientFixed{};  // 0 adjusted, 1 fixed
  double FitDistance = 0;
  char DefaultDrive = 'C';
  std::string OdeText1, OdeText2, OdeTextN;
  std::array<std::string, 4> PrinterSetup;  // the four lines of confprin.def
  bool BeepAfterCalc = false;
  bool ExponentDisplay = false;
  bool MousePresent = false;
  std::array<uint8_t, 1404> StateRecord{};  // image of the state file, reserved bytes kept
};

// The one working state of the run.
AppState& App();
// Puts back the start values (for tests, and before start-up).
void ResetAppState();

// F, a coefficient or the point table changed: the last fit no longer
// describes them.
inline void MarkFitStale(AppState& app) {
  app.FitState = fit_state::kStale;
}

}  // namespace korvelan
