#pragma once
// Every piece of state the program keeps for the whole run, put back at once.
// The pieces live in the folders that own them, from state/ up to shell/;
// this file sits in shell/, at the top, because it is the one place that may
// include all of them.

namespace korvelan {

// Puts back the start values of every singleton of the program: the working
// state, the shadow screen and the menu loop's cell buffer, the graphics
// state, the plot scale and the pen, the menu loop's run record and its
// model, the smoothing curve, the raster heap and the compiled formula. For
// tests, between two runs of the program in one process; the machine is not
// part of it (a test makes its own). A block still taken from the raster
// heap must not be given back after the reset.
void ResetProgramState();

}  // namespace korvelan
