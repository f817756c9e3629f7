#pragma once
// The table that maps each MenuCode to its command, the state in which the
// command is refused, and the code from which the menu goes on.

#include <cstdint>
#include <span>

#include "state/AppState.h"

namespace korvelan {

struct DispatchEntry {
  int16_t code;
  void (*command)();                 // the command that runs; never null
  bool (*refused)(const AppState&);  // null: never refused
  bool save_state_first;             // SaveState before the command runs
  int16_t close_menu;                // submenu closed afterwards (6, 7), or 0
  bool mouse_setup_after;            // false only for the two settings
  int16_t returns;                   // where the menu goes on
};

std::span<const DispatchEntry> DispatchTable();
// The entry of a code, or null for a code that is not in the table.
const DispatchEntry* FindDispatchEntry(int code);

// The refusal conditions, named after what the command needs.
bool FunctionIsMissing(const AppState& state);
bool CoefficientsAreMissing(const AppState& state);
bool PointsAreMissing(const AppState& state);
bool FunctionAndPointsAreMissing(const AppState& state);
bool CoefficientsOrPointsAreMissing(const AppState& state);

}  // namespace korvelan
