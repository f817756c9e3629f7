// The statistics' chunks on the shared worker pool: each chunk once,
// whatever the threads, from two callers at once, and in a child process
// forked after the pool's threads were made.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "fit/ChunkedRun.h"

namespace korvelan {
namespace {

// Runs `chunks` chunks on `threads` threads; true when each ran once.
bool EachChunkOnce(size_t chunks, int threads) {
  std::vector<std::atomic<int>> runs(chunks);
  RunChunks(chunks, threads, [&](size_t c) { runs[c].fetch_add(1); });
  for (const std::atomic<int>& r : runs)
    if (r.load() != 1) return false;
  return true;
}

TEST(ChunkedRun, EveryChunkRunsOnceWhateverTheThreads) {
  for (int threads : {1, 2, 4, 0})
    for (size_t chunks : {size_t{0}, size_t{1}, size_t{3}, size_t{100}})
      EXPECT_TRUE(EachChunkOnce(chunks, threads)) << chunks << " chunks, " << threads << " threads";
}

TEST(ChunkedRun, WorkersAreBetweenOneAndTheChunks) {
  struct Case {
    size_t chunks;
    int threads;
    size_t workers;
  };
  // workers 0: every core, at most one per chunk.
  const Case cases[] = {{0, 4, 1}, {1, 4, 1}, {3, 8, 3}, {100, 4, 4}, {100, 1, 1}, {100, 0, 0}};
  const size_t cores = std::max(1U, std::thread::hardware_concurrency());
  for (const Case& k : cases) {
    const size_t expected = k.workers == 0 ? std::min(k.chunks, cores) : k.workers;
    EXPECT_EQ(ChunkWorkers(k.chunks, k.threads), expected) << k.chunks << " " << k.threads;
  }
}

TEST(ChunkedRun, TwoCallersAtOnceEachRunAllTheirChunks) {
  std::atomic<bool> ok_a{false}, ok_b{false};
  for (int round = 0; round < 20; ++round) {
    std::thread a([&] { ok_a = EachChunkOnce(500, 3); });
    std::thread b([&] { ok_b = EachChunkOnce(500, 3); });
    a.join();
    b.join();
    ASSERT_TRUE(ok_a.load()) << round;
    ASSERT_TRUE(ok_b.load()) << round;
  }
}

TEST(ChunkedRun, AForkedChildRunsItsChunks) {
  ASSERT_TRUE(EachChunkOnce(64, 4));  // the parent's pool has its threads
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(EachChunkOnce(64, 4) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace korvelan
