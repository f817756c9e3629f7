/*
 * Holds the working state, built on first use and reset in place.
 */
#include "state/AppState.h"

namespace korvelan {

AppState& App() {
  static AppState state;
  return state;
}

void ResetAppState() {
  App() = AppState{};
}

}  // namespace korvelan
