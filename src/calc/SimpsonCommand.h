#pragma once
// The integral of F between two typed bounds by the Simpson rule on 100
// sub-intervals.

namespace korvelan {

// Repeats until the user answers N; the bounds start at 0 and an empty entry
// keeps the last ones.
void SimpsonCommand();

}  // namespace korvelan
