#pragma once
// Work split into a fixed number of chunks, run on several threads: each
// chunk writes its own result, which the caller reduces in chunk order, so
// that the figures never depend on how many threads ran.

#include <cstddef>
#include <functional>

namespace korvelan {

// How many threads RunChunks takes for `chunks` chunks when asked for
// `threads` (0: every core): at least 1, never more than the chunks.
size_t ChunkWorkers(size_t chunks, int threads);

// Calls work(c) once for every c in [0, chunks) on `workers` threads.
void RunChunksOnThreads(size_t chunks, size_t workers, const std::function<void(size_t)>& work);

// Calls work(c) once for every c in [0, chunks), on up to `threads` threads
// at once. Returns when all are done. On one thread, nothing is allocated.
template <typename Work>
void RunChunks(size_t chunks, int threads, Work&& work) {
  const size_t workers = ChunkWorkers(chunks, threads);
  if (workers == 1) {
    for (size_t c = 0; c < chunks; ++c) work(c);
    return;
  }
  RunChunksOnThreads(chunks, workers, work);
}

}  // namespace korvelan
