#include "fit/ChunkedRun.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace korvelan {

namespace {

// Threads kept from one run to the next: a new thread costs tens of
// microseconds and starts with cold per-thread scratch (the evaluator's, the
// fold's), more than a chunk of a few thousand points takes. One run at a
// time; a caller that finds the pool busy runs its chunks itself, and so
// does a child process forked after the threads were made (it has none of
// them).
class ChunkPool {
 public:
  ~ChunkPool() {
    if (getpid() != owner_) {
      for (std::thread& thread : threads_) thread.detach();
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // False when another run holds the pool.
  bool Run(size_t chunks, size_t workers, const std::function<void(size_t)>& work) {
    if (getpid() != owner_) return false;
    std::unique_lock<std::mutex> busy(run_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    while (threads_.size() + 1 < workers)
      threads_.emplace_back([this, seen = generation_] { Serve(seen); });
    work_ = &work;
    chunks_ = chunks;
    next_.store(0);
    helpers_ = workers - 1;
    active_ = helpers_;
    ++generation_;
    lock.unlock();
    wake_.notify_all();
    Take(work, chunks);
    lock.lock();
    done_.wait(lock, [this] { return active_ == 0; });
    work_ = nullptr;
    return true;
  }

 private:
  void Take(const std::function<void(size_t)>& work, size_t chunks) {
    for (size_t c = next_.fetch_add(1); c < chunks; c = next_.fetch_add(1)) work(c);
  }

  // `seen`: the last run the thread knows of (it joins the ones after).
  void Serve(size_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && helpers_ > 0); });
      if (stopping_) return;
      seen = generation_;
      --helpers_;
      const std::function<void(size_t)>& work = *work_;
      const size_t chunks = chunks_;
      lock.unlock();
      Take(work, chunks);
      lock.lock();
      if (--active_ == 0) done_.notify_one();
    }
  }

  const pid_t owner_ = getpid();
  std::mutex run_;    // held for a whole run
  std::mutex mutex_;  // guards what follows
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(size_t)>* work_ = nullptr;
  size_t chunks_ = 0;
  std::atomic<size_t> next_{0};
  size_t helpers_ = 0;  // threads still to join the run
  size_t active_ = 0;   // threads of the run not yet done
  size_t generation_ = 0;
  bool stopping_ = false;
};

}  // namespace

size_t ChunkWorkers(size_t chunks, int threads) {
  const size_t asked =
      threads > 0 ? static_cast<size_t>(threads) : std::thread::hardware_concurrency();
  return std::clamp<size_t>(asked, 1, std::max<size_t>(chunks, 1));
}

void RunChunksOnThreads(size_t chunks, size_t workers, const std::function<void(size_t)>& work) {
  static ChunkPool pool;
  if (pool.Run(chunks, workers, work)) return;
  for (size_t c = 0; c < chunks; ++c) work(c);
}

}  // namespace korvelan
