#pragma once
// The heap the bitmap raster is taken from. On the PC a program had what was
// left of its 640 KB, and the raster of a horizontal bitmap (137600 bytes)
// was a good part of that, so the export asks how much is free before it
// starts. This heap keeps such a limit on a host that has plenty: a fixed
// size, blocks taken in multiples of 8 bytes as the memory manager gave them,
// and the host's own refusal counted as well.

#include <cstddef>
#include <cstdint>

namespace korvelan {

class RasterHeap {
 public:
  static constexpr int64_t kDefaultSize = 384 * 1024;
  static constexpr size_t kGranule = 8;

  // Free bytes (the memory manager's MemAvail).
  int64_t MemAvail() const { return size_ - used_; }
  // A block of `bytes`, or null when the heap (or the host) cannot give it.
  uint8_t* GetMem(size_t bytes);
  // Gives back a block taken with GetMem for the same `bytes`.
  void FreeMem(uint8_t* block, size_t bytes);

  // The size of the heap; blocks already taken stay taken.
  void SetSize(int64_t bytes) { size_ = bytes; }
  int64_t Size() const { return size_; }
  int64_t Used() const { return used_; }

  // What a block of `bytes` costs the heap.
  static int64_t BlockCost(size_t bytes) {
    return static_cast<int64_t>((bytes + kGranule - 1) / kGranule * kGranule);
  }

 private:
  int64_t size_ = kDefaultSize;
  int64_t used_ = 0;
};

// The heap of the run.
RasterHeap& TheRasterHeap();

}  // namespace korvelan
