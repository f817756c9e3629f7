#include "batch/BatchThreads.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace korvelan::batch {

size_t ThreadsFor(int requested, size_t rows) {
  const size_t threads = requested > 0 ? static_cast<size_t>(requested)
                                       : std::max(1u, std::thread::hardware_concurrency());
  return std::max<size_t>(1, std::min(threads, rows));
}

RowDealer::RowDealer(size_t count, size_t chunk)
    : count_(count), chunk_(std::max<size_t>(1, chunk)) {}

bool RowDealer::Next(size_t& begin, size_t& end) {
  begin = next_.fetch_add(chunk_, std::memory_order_relaxed);
  if (begin >= count_) return false;
  end = std::min(count_, begin + chunk_);
  return true;
}

size_t ChunkFor(size_t rows, size_t threads) {
  constexpr size_t kChunksPerThread = 16, kLargestChunk = 64;
  return std::clamp<size_t>(rows / (std::max<size_t>(1, threads) * kChunksPerThread), 1,
                            kLargestChunk);
}

void RunOnThreads(size_t threads, const std::function<void()>& work) {
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the others take its rows
    }
  }
  work();
  for (std::thread& t : pool) t.join();
}

}  // namespace korvelan::batch
