#pragma once
// The printer set-up file "confprin.def": four lines of raw printer codes in
// the current directory, read once at start-up into AppState::PrinterSetup.
// Line 1 is sent once before a page, line 2 before each band; lines 3 and 4
// are kept but never sent.

#include <array>
#include <string>
#include <string_view>

namespace korvelan {

inline constexpr std::string_view kPrinterSetupFileName = "confprin.def";
inline constexpr size_t kPrinterSetupLineLength = 80;

// The contents written when the file cannot be opened (Epson ESC/P): reset,
// 7/72 inch line spacing and a left margin of 4; quadruple-density bit image
// of 1600 columns; two lines that no output uses.
std::array<std::string, 4> DefaultPrinterSetup();

// Reads the four lines (each cut to 80 bytes) or, when the file cannot be
// opened, takes the defaults and creates the file with them.
void LoadPrinterSetup();

}  // namespace korvelan
