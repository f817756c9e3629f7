// The shutdown signals of the terminal front-end, raised in a child: any
// mix of TERM, HUP and INT is one request to end (the program then saves
// and exits with 128 + the first), only the same signal a third time ends
// at once, still with 128 + the first signal.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "frontend/terminal/Signals.h"

namespace korvelan::term {
namespace {

// A child still running after the signals exits with this plus the signal
// its exit status names; one ended by them has 128 + it.
constexpr int kStillRunning = 50;

[[noreturn]] void RaiseInChild(const std::vector<int>& signals) {
  InstallSignalHandlers("");
  for (int sig : signals) std::raise(sig);
  const int status = ShutdownExitStatus();
  _exit(status == 0 ? 1 : kStillRunning + status - 128);
}

TEST(ShutdownSignals, AMixIsOneRequestTheSameThreeTimesEndsAtOnce) {
  struct Case {
    const char* what;
    std::vector<int> signals;
    int exit_code;
  };
  const Case cases[] = {
      {"TERM", {SIGTERM}, kStillRunning + SIGTERM},
      {"HUP", {SIGHUP}, kStillRunning + SIGHUP},
      {"INT", {SIGINT}, kStillRunning + SIGINT},
      {"TERM, HUP, INT", {SIGTERM, SIGHUP, SIGINT}, kStillRunning + SIGTERM},
      {"HUP, INT, TERM", {SIGHUP, SIGINT, SIGTERM}, kStillRunning + SIGHUP},
      {"each twice", {SIGINT, SIGTERM, SIGHUP, SIGINT, SIGTERM, SIGHUP}, kStillRunning + SIGINT},
      {"TERM three times", {SIGTERM, SIGTERM, SIGTERM}, 128 + SIGTERM},
      {"HUP, then INT three times", {SIGHUP, SIGINT, SIGINT, SIGINT}, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(RaiseInChild(c.signals), ::testing::ExitedWithCode(c.exit_code), "") << c.what;
  }
}

}  // namespace
}  // namespace korvelan::term
