#include "fit/ChunkedRun.h"

#include <algorithm>
#include <thread>

namespace korvelan {

size_t ChunkWorkers(size_t chunks, int threads) {
  // Asked once: the system reads a file for it.
  static const size_t cores = std::max(1U, std::thread::hardware_concurrency());
  const size_t asked = threads > 0 ? static_cast<size_t>(threads) : cores;
  return std::clamp<size_t>(asked, 1, std::max<size_t>(chunks, 1));
}

}  // namespace korvelan
