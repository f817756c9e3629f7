#include "fit/ChunkedRun.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace korvelan {

size_t ChunkWorkers(size_t chunks, int threads) {
  const size_t asked =
      threads > 0 ? static_cast<size_t>(threads) : std::thread::hardware_concurrency();
  return std::clamp<size_t>(asked, 1, std::max<size_t>(chunks, 1));
}

void RunChunksOnThreads(size_t chunks, size_t workers, const std::function<void(size_t)>& work) {
  std::atomic<size_t> next{0};
  const auto take = [&] {
    for (size_t c = next.fetch_add(1); c < chunks; c = next.fetch_add(1)) work(c);
  };
  std::vector<std::thread> pool;
  pool.reserve(workers - 1);
  for (size_t t = 1; t < workers; ++t) pool.emplace_back(take);
  take();
  for (std::thread& thread : pool) thread.join();
}

}  // namespace korvelan
