#pragma once
// The program's own engines (lm, mc) fit its one compiled formula, a single
// object of the process: fits by them run one at a time, whatever thread
// asks. tr fits its own copy of the formula and takes no lock.

#include <mutex>
#include <optional>

#include "batch/BatchRequest.h"

namespace korvelan::python {

class ProgramEngineLock {
 public:
  explicit ProgramEngineLock(batch::Method method) {
    if (method != batch::Method::kTrustRegion) lock_.emplace(Mutex());
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  std::optional<std::scoped_lock<std::mutex>> lock_;
};

}  // namespace korvelan::python
