// korvelan_monkey: the whole program driven from start-up by a seeded random
// user, watched from inside for crashes, hangs and values that no 6-byte real
// holds. Each seed runs in child processes (one more after every outside
// request to end), so a failure is replayed by its seed alone:
//
//   korvelan_monkey [--seed S] [--seeds K] [--events N] [--coverage]
//   korvelan_monkey --self-check
//
// runs the seeds S .. S+K-1 with N events each (the seed may also come from
// KORVELAN_MONKEY_SEED). Prints one line per seed and a summary; the exit code
// is 0 when every seed ran clean. --self-check runs, instead of the program,
// each fault the watch must catch and says whether it was caught.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "MonkeyRun.h"

using namespace korvelan::monkey;

namespace {

struct Options {
  uint64_t seed = 1;
  uint64_t seeds = 1;
  uint64_t events = 10000;
  bool coverage = false;
  bool self_check = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  if (const char* env = std::getenv("KORVELAN_MONKEY_SEED"))
    options.seed = std::strtoull(env, nullptr, 10);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](uint64_t& target) {
      if (i + 1 >= argc) return false;
      target = std::strtoull(argv[++i], nullptr, 10);
      return true;
    };
    if (arg == "--seed" && value(options.seed)) continue;
    if (arg == "--seeds" && value(options.seeds)) continue;
    if (arg == "--events" && value(options.events)) continue;
    if (arg == "--coverage") {
      options.coverage = true;
      continue;
    }
    if (arg == "--self-check") {
      options.self_check = true;
      continue;
    }
    std::fprintf(stderr,
                 "usage : korvelan_monkey [--seed S] [--seeds K] [--events N] [--coverage] | "
                 "--self-check\n");
    return false;
  }
  return true;
}

// A fresh drive C: with a drive B: inside it; even seeds start from a state
// file that already holds a function, its coefficients and points, so the
// deepest commands are there from the first key.
std::string MakeDrives(uint64_t seed) {
  char templ[] = "/tmp/korvelan-monkey-XXXXXX";
  const char* made = mkdtemp(templ);
  if (made == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  const std::string dir = made;
  std::filesystem::create_directory(dir + "/b");
  std::filesystem::create_directory(dir + "/DATA");
  if (seed % 2 == 0) WriteStartingState(dir);
  return dir;
}

// One child process of a seed; gives its exit status and the events it took.
int RunChild(const RunOptions& run, uint64_t& delivered) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    RunAndExit(run, pipe_fds[1]);
  }
  close(pipe_fds[1]);
  delivered = 0;
  if (read(pipe_fds[0], &delivered, sizeof delivered) != sizeof delivered) delivered = 0;
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// Runs one seed to its end; true when clean.
bool RunSeed(const Options& options, uint64_t seed, uint64_t& events_run) {
  RunOptions run;
  run.seed = seed;
  run.total_events = options.events;
  run.coverage = options.coverage;
  run.drive_dir = MakeDrives(seed);
  uint64_t done = 0;
  bool clean = true;
  std::string verdict = "ok";
  while (done < options.events) {
    run.events = options.events - done;
    uint64_t delivered = 0;
    const int status = RunChild(run, delivered);
    done += delivered;
    ++run.segment;
    if (WIFSIGNALED(status)) {
      verdict = std::string("tue par le signal ") + strsignal(WTERMSIG(status));
      clean = false;
    } else if (WEXITSTATUS(status) != kRunDone) {
      verdict = "echec (code " + std::to_string(WEXITSTATUS(status)) + ")";
      clean = false;
    }
    if (!clean) break;
    if (delivered == 0) {
      verdict = "aucun evenement pris";
      clean = false;
      break;
    }
  }
  events_run += done;
  std::printf("monkey seed=%llu events=%llu processes=%llu %s%s%s\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(done),
              static_cast<unsigned long long>(run.segment), verdict.c_str(),
              clean ? "" : " ; rejouer : ", clean ? "" : ReplayLine(seed, options.events).c_str());
  std::fflush(stdout);
  std::error_code ec;
  std::filesystem::remove_all(run.drive_dir, ec);
  return clean;
}

// Each fault of kSelfChecks in a child of its own, with a short CPU watch;
// true when every one was caught with its exit code.
bool RunSelfChecks() {
  bool all = true;
  for (const SelfCheck& check : kSelfChecks) {
    RunOptions run;
    run.self_check = check.name;
    run.cpu_watch_seconds = 2;
    run.drive_dir = MakeDrives(1);
    uint64_t delivered = 0;
    const int status = RunChild(run, delivered);
    const bool caught = WIFEXITED(status) && WEXITSTATUS(status) == check.expected_exit;
    std::printf("monkey self-check %s %s\n", check.name, caught ? "caught" : "NOT CAUGHT");
    all = all && caught;
    std::error_code ec;
    std::filesystem::remove_all(run.drive_dir, ec);
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  if (options.self_check) return RunSelfChecks() ? 0 : 1;
  uint64_t events = 0, failures = 0;
  for (uint64_t s = 0; s < options.seeds; ++s)
    if (!RunSeed(options, options.seed + s, events)) ++failures;
  std::printf("monkey total seeds=%llu events=%llu failures=%llu\n",
              static_cast<unsigned long long>(options.seeds),
              static_cast<unsigned long long>(events), static_cast<unsigned long long>(failures));
  return failures == 0 ? 0 : 1;
}
