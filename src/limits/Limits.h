#pragma once
// limits/: the program's fixed sizes, below every other folder of the
// program. The numerical cores take their array sizes from here, never from
// the working state.

#include <cstddef>

namespace korvelan {

inline constexpr int kMaxPoints = 100;      // rows of the point table
inline constexpr int kMaxCoefficients = 6;  // the letters A..F
inline constexpr size_t kMaxStringLength = 255;

}  // namespace korvelan
