#pragma once
// The page's input taken from the working state, for the commands that print
// or export the page and for their tests.

#include "output/PageImage.h"

namespace korvelan {

struct AppState;

// What the page shows of `app`: its formula, flags, coefficients (at most
// 6) and points (at most 100), its fit distance and its number display. The
// input points into `app`, which must outlive it.
PageInput PageInputOf(const AppState& app);

}  // namespace korvelan
