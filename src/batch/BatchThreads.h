#pragma once
// Many independent pieces of work (fits of curves or of groups) over the
// cores. The rows are handed out in order, a few at a time, to whichever
// thread asks next; each row's result goes to its own place, so the results
// never depend on the number of threads or their timing, only the order in
// which rows are started does.

#include <atomic>
#include <cstddef>
#include <functional>

namespace korvelan::batch {

// Threads for `rows` rows: `requested`, 0 meaning every core; never more
// than the rows, never fewer than one.
size_t ThreadsFor(int requested, size_t rows);

// Rows 0..count-1 in chunks of `chunk`, to any thread.
class RowDealer {
 public:
  RowDealer(size_t count, size_t chunk);
  // The next chunk [begin, end); false when every row is dealt.
  bool Next(size_t& begin, size_t& end);

 private:
  const size_t count_, chunk_;
  std::atomic<size_t> next_{0};
};

// A chunk that keeps every thread busy to the end (a few chunks per
// thread) without a trip to the shared counter per row.
size_t ChunkFor(size_t rows, size_t threads);

// Runs `work` on `threads` threads at once, this one among them, and
// returns when all have ended. A thread the system refuses leaves the rows
// to the others: `work` must take rows until none are left.
void RunOnThreads(size_t threads, const std::function<void()>& work);

}  // namespace korvelan::batch
