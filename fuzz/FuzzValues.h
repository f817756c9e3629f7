#pragma once
// A double made from the input bytes, so that the fuzzer can steer a value
// of the formula targets too.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace korvelan::fuzz {

inline double ValueFromBytes(const uint8_t* data, size_t size) {
  uint64_t bits = 0x3FF0000000000000ull;
  for (size_t i = 0; i < size; ++i) bits = (bits << 5 | bits >> 59) ^ data[i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace korvelan::fuzz
