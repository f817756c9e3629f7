#pragma once
// Work split into a fixed number of chunks, run on the threads of a
// WorkerPool (the one pool of the engine and the statistics): each chunk
// writes its own result, which the caller reduces in chunk order, so that
// the figures never depend on how many threads ran.

#include <cstddef>
#include <type_traits>

#include "fit/WorkerPool.h"

namespace korvelan {

// How many threads RunChunks takes for `chunks` chunks when asked for
// `threads` (0: every core): at least 1, never more than the chunks.
size_t ChunkWorkers(size_t chunks, int threads);

// Calls work(c) once for every c in [0, chunks), on up to `threads` threads
// at once. Returns when all are done. On one thread, nothing is allocated
// and no pool is leased.
template <typename Work>
void RunChunks(size_t chunks, int threads, Work&& work) {
  const size_t workers = ChunkWorkers(chunks, threads);
  if (workers == 1) {
    for (size_t c = 0; c < chunks; ++c) work(c);
    return;
  }
  using Callable = std::remove_reference_t<Work>;
  LeasedPool lease(static_cast<int>(workers));
  lease.pool().Run(
      chunks, [](void* context, size_t chunk, int) { (*static_cast<Callable*>(context))(chunk); },
      const_cast<std::remove_const_t<Callable>*>(&work));
}

}  // namespace korvelan
