#pragma once
// Two neighbouring lanes of a column of points, computed together (the
// column evaluation), and what the rules of MathOperations.h need to run on
// them as on a double: a comparison of pairs gives a mask of -1 (true) and
// 0 per lane, which &&, || (and & and |) combine lane by lane as they do
// bools, and Not negates.

#include <cstring>

namespace korvelan {

using LanePair = double __attribute__((vector_size(16)));
// The type of a comparison of pairs.
using LanePairMask = decltype(LanePair{} != LanePair{});

[[gnu::always_inline]] inline LanePair LoadPair(const double* at) {
  LanePair pair;
  std::memcpy(&pair, at, sizeof pair);
  return pair;
}
[[gnu::always_inline]] inline void StorePair(double* at, LanePair pair) {
  std::memcpy(at, &pair, sizeof pair);
}
[[gnu::always_inline]] inline LanePair SamePair(double v) {
  return LanePair{v, v};
}

// The magnitude of each lane: the sign bit cleared.
[[gnu::always_inline]] inline LanePair MagnitudeOf(LanePair v) {
  return reinterpret_cast<LanePair>(reinterpret_cast<LanePairMask>(v) &
                                    LanePairMask{0x7FFFFFFFFFFFFFFFll, 0x7FFFFFFFFFFFFFFFll});
}
// The lanes where the mask is false.
[[gnu::always_inline]] inline LanePairMask Not(LanePairMask mask) {
  return ~mask;
}

}  // namespace korvelan
