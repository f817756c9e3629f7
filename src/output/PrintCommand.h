#pragma once
// The graph on a dot-matrix printer in bit-image mode: the page is sent band
// by band after the control strings of "confprin.def" (line 1 once before
// the page, line 2 before every band), from the graph viewer with its scale
// or from the main menu with the automatic scale.

namespace korvelan {

// Prints the page for the current plot scale: line 1 of the printer set-up,
// then for each of the 97 bands line 2, the band's 800 cells each followed
// by an empty column (a cell of 26 goes as 27, so that no byte 26 reaches
// the printer) and a carriage return with its line feed; then the reset
// 27 64. A printer that refuses a byte ends the page there; that failure, and
// one when the job ends (the page file not put in place, a spooler that
// fails), is reported on the text screen.
void PrintGraph();

// Main-menu command 601: asks for confirmation, then prints the page with
// the automatic scale of the point table.
void PrintCommand();

}  // namespace korvelan
