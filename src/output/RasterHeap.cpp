/*
 * Lends host memory while charging each block's rounded cost against the heap's own limit.
 */
#include "output/RasterHeap.h"

#include <new>

namespace korvelan {

uint8_t* RasterHeap::GetMem(size_t bytes) {
  // Rounding counts: a 172-byte row costs 176, so 800 rows take 140800.
  const int64_t cost = BlockCost(bytes);
  if (bytes == 0 || cost > MemAvail()) return nullptr;
  uint8_t* block = new (std::nothrow) uint8_t[bytes];
  if (block != nullptr) used_ += cost;
  return block;
}

void RasterHeap::FreeMem(uint8_t* block, size_t bytes) {
  if (block == nullptr) return;
  delete[] block;
  used_ -= BlockCost(bytes);
}

RasterHeap& TheRasterHeap() {
  static RasterHeap heap;
  return heap;
}

}  // namespace korvelan
