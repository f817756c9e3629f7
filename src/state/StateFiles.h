#pragma once
// The working state kept between runs in the current directory: the state
// file "FONC-DE.F" (one record of 1404 bytes) and the equation file
// "EQUADIF.DEF" (one record of 770 bytes).

#include <cstdint>
#include <string_view>

namespace korvelan {

inline constexpr std::string_view kStateFileName = "FONC-DE.F";
inline constexpr std::string_view kEquationFileName = "EQUADIF.DEF";

struct AppState;

// Fills `state` from the two files. A state file that cannot be opened, is
// short, or holds counts beyond the arrays leaves the empty state; an
// unreadable equation file leaves the equation texts empty and the order 0.
void ReadStateFiles(AppState& state);

// Writes the state file and the equation file from AppState. Each file is
// written under a temporary name and then renamed over the old one, so a
// failed write never leaves a half-written file behind. 0 when both are
// saved, else the DOS error of the first that is not (the other one is
// still tried).
uint16_t SaveState();

}  // namespace korvelan
