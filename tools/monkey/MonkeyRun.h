#pragma once
// One monkey run in this process: the whole program from start-up on a
// headless PC, fed by the RandomUser of a seed, watched from inside. A run
// that ends the program (Alt+F4, "FIN DE KORVELAN") starts it again on the
// files it left, until the events are spent; an outside request to end ends
// the process, and the caller goes on in a new one.

#include <cstdint>
#include <string>

namespace korvelan::monkey {

// Exit codes of a run's process.
inline constexpr int kRunDone = 0;     // events spent, or an outside request to end
inline constexpr int kRunFailed = 10;  // a check failed (reported on standard error)
inline constexpr int kRunHung = 11;    // no poll for too long (reported on standard error)

struct RunOptions {
  uint64_t seed = 1;
  uint64_t segment = 0;       // how many processes of this seed ran before
  uint64_t events = 10000;    // to deliver in this process at most
  uint64_t total_events = 0;  // of the whole seed, for the replay line
  std::string drive_dir;      // drive C: (its subdirectory "b" is drive B:)
  bool coverage = false;      // print the screens reached
  // Instead of the program, a fault the watch must catch (see SelfChecks).
  std::string self_check;
  int cpu_watch_seconds = 60;  // CPU time without a poll that counts as a hang
};

// The faults of the watch's own check: a loop that evaluates without
// polling, one that only spins, one that only waits, a NaN on its way to the
// display; each with the exit code it must give.
struct SelfCheck {
  const char* name;
  int expected_exit;
};
inline constexpr SelfCheck kSelfChecks[] = {
    {"evaluations", kRunHung}, {"spin", kRunHung},    {"clock", kRunHung},
    {"nan", kRunFailed},       {"range", kRunFailed},
};

// Runs and ends the process; before it ends, the number of events delivered
// is written as 8 bytes to `count_fd`.
[[noreturn]] void RunAndExit(const RunOptions& options, int count_fd);

// Leaves in host directory `dir` (drive C:) the state file of an earlier
// run: F = A*EXP(B*X), its coefficients, eight points, no fit; and a point
// file DATA\ESSAI.DAT.
void WriteStartingState(const std::string& dir);

// The line that runs the same seed again.
std::string ReplayLine(uint64_t seed, uint64_t events);

}  // namespace korvelan::monkey
