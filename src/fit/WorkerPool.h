#pragma once
// A few threads for the passes of a fit over its points (the engine's
// blocks, the statistics' chunks): each pass hands them its tasks, and the
// caller's own thread takes its share. Between two passes of a fit (a few
// microseconds apart) the threads wait awake for a moment, then sleep; a
// pool outlives its fit and serves the next one that asks as many threads,
// since starting threads costs as much as a pass over ten thousand points.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korvelan {

class WorkerPool {
 public:
  // `threads` in all, the caller's included (1: no thread is started). A
  // thread the system refuses leaves its share to the others.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The threads that take part in a Run, the caller's included.
  int threads() const { return static_cast<int>(workers_.size()) + 1; }

  // task(context, index, thread) for every index in [0, count), each once, on
  // any of the threads (thread in [0, threads()), 0 the caller's); returns
  // when all are done. The order in which they run is not fixed: a task
  // writes only what its index owns. One Run at a time.
  using Task = void (*)(void* context, size_t index, int thread);
  void Run(size_t count, Task task, void* context);

 private:
  void Work(int thread);
  void TakeTasks(int thread);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  // Bumped by each Run: a worker wakes for a generation it has not served.
  std::atomic<size_t> generation_{0};
  std::atomic<size_t> busy_{0};  // workers still on the current generation
  bool stopping_ = false;
  Task task_ = nullptr;
  void* context_ = nullptr;
  size_t count_ = 0;
  std::atomic<size_t> next_{0};
};

// A pool of `threads` threads for one fit or pass: one that an earlier user
// in this process left idle, or a new one (so that two fits at once on
// different threads each have their own); left idle for the next when this
// ends.
class LeasedPool {
 public:
  explicit LeasedPool(int threads);
  ~LeasedPool();
  LeasedPool(const LeasedPool&) = delete;
  LeasedPool& operator=(const LeasedPool&) = delete;
  WorkerPool& pool() { return *pool_; }

 private:
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace korvelan
