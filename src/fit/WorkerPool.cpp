#include "fit/WorkerPool.h"

#include <unistd.h>

#include <chrono>
#include <system_error>

namespace korvelan {

namespace {

// How long a thread waits awake for the next pass (or the caller for the
// last task) before it sleeps: longer than the steps between two passes of
// a fit (microseconds), short enough that idle threads spinning on a loaded
// machine do not take the cores of the ones still at work.
constexpr std::chrono::microseconds kAwake{50};
// At most this many idle pools are kept (a fit of each thread count).
constexpr size_t kMostIdlePools = 16;

// Spins (yielding) until `done()` or kAwake has passed; true if done.
template <typename Done>
bool SpinFor(Done done) {
  const auto until = std::chrono::steady_clock::now() + kAwake;
  for (int k = 0;; ++k) {
    if (done()) return true;
    if ((k & 255) == 255 && std::chrono::steady_clock::now() > until) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
  }
}

// The idle pools of this process. A child made by fork has none of its
// parent's threads: it starts its own.
struct IdlePools {
  std::mutex mutex;
  std::vector<std::unique_ptr<WorkerPool>> pools;
  pid_t owner = getpid();
};

IdlePools& Idle() {
  static IdlePools* idle = new IdlePools;  // never destroyed: the threads sleep until exit
  return *idle;
}

}  // namespace

WorkerPool::WorkerPool(int threads) {
  for (int t = 1; t < threads; ++t) {
    try {
      workers_.emplace_back([this, t] { Work(t); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::TakeTasks(int thread) {
  for (size_t i = next_.fetch_add(1, std::memory_order_relaxed); i < count_;
       i = next_.fetch_add(1, std::memory_order_relaxed))
    task_(context_, i, thread);
}

void WorkerPool::Run(size_t count, Task task, void* context) {
  if (workers_.empty() || count <= 1) {
    for (size_t i = 0; i < count; ++i) task(context, i, 0);
    return;
  }
  task_ = task;
  context_ = context;
  count_ = count;
  next_.store(0, std::memory_order_relaxed);
  busy_.store(workers_.size(), std::memory_order_relaxed);
  {
    // Under the lock: a worker about to sleep sees the new generation.
    const std::lock_guard<std::mutex> lock(mutex_);
    generation_.fetch_add(1, std::memory_order_release);
  }
  start_.notify_all();
  TakeTasks(0);
  if (SpinFor([this] { return busy_.load(std::memory_order_acquire) == 0; })) return;
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return busy_.load(std::memory_order_acquire) == 0; });
}

void WorkerPool::Work(int thread) {
  size_t served = 0;
  for (;;) {
    const auto fresh = [&] { return generation_.load(std::memory_order_acquire) != served; };
    if (!SpinFor(fresh)) {
      std::unique_lock<std::mutex> lock(mutex_);
      start_.wait(lock, [&] { return stopping_ || fresh(); });
      if (stopping_) return;
    }
    served = generation_.load(std::memory_order_acquire);
    TakeTasks(thread);
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_one();
    }
  }
}

LeasedPool::LeasedPool(int threads) {
  IdlePools& idle = Idle();
  {
    const std::lock_guard<std::mutex> lock(idle.mutex);
    if (idle.owner != getpid()) {
      // The parent's pools have no threads here: forgotten, not joined.
      for (std::unique_ptr<WorkerPool>& pool : idle.pools) static_cast<void>(pool.release());
      idle.pools.clear();
      idle.owner = getpid();
    }
    for (auto it = idle.pools.begin(); it != idle.pools.end(); ++it)
      if ((*it)->threads() == threads) {
        pool_ = std::move(*it);
        idle.pools.erase(it);
        return;
      }
  }
  pool_ = std::make_unique<WorkerPool>(threads);
}

LeasedPool::~LeasedPool() {
  IdlePools& idle = Idle();
  const std::lock_guard<std::mutex> lock(idle.mutex);
  if (idle.owner == getpid() && idle.pools.size() < kMostIdlePools)
    idle.pools.push_back(std::move(pool_));
}

}  // namespace korvelan
