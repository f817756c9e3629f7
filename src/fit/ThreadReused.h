#pragma once
// Storage that outlives its user on the thread: a ThreadReused<T> takes a T
// left by an earlier one on the same thread (its vectors keep their
// capacity) and leaves it back when it goes, so that a small fit repeated on
// a thread does not allocate again. Nested users each take their own T.
// What a T holds is stale when taken: the user sizes and fills it.

#include <utility>
#include <vector>

namespace korvelan {

template <typename T>
class ThreadReused {
 public:
  ThreadReused() {
    std::vector<T>& free = Free();
    if (!free.empty()) {
      value_ = std::move(free.back());
      free.pop_back();
    }
  }
  ~ThreadReused() { Free().push_back(std::move(value_)); }
  ThreadReused(const ThreadReused&) = delete;
  ThreadReused& operator=(const ThreadReused&) = delete;

  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  static std::vector<T>& Free() {
    thread_local std::vector<T> free;
    return free;
  }
  T value_;
};

}  // namespace korvelan
