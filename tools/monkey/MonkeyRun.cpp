#include "MonkeyRun.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <string>

#include "RandomUser.h"
#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "frontend/headless/Headless.h"
#include "platform/DebugChecks.h"
#include "platform/Machine.h"
#include "platform/Real6.h"
#include "shell/StartUp.h"
#include "state/AppState.h"
#include "state/StateRecord.h"
#include "ui/NumberDisplay.h"

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace korvelan::monkey {

namespace {

// Evaluations of a formula without a poll in between after which the program
// counts as caught in a loop. The longest honest computations (a
// differential equation of 98 x 499 steps, 100 Levenberg-Marquardt passes
// over 100 points, a printed page) stay far below.
constexpr uint64_t kStepLimit = 20'000'000;
// Virtual time without any event taken: every wait of the program is a few
// seconds at most.
constexpr uint64_t kQuietLimitMs = 3'600'000;
// Polls without any event taken; an impatient user gives one every 50.
constexpr uint64_t kPollLimit = 5'000'000;
constexpr size_t kRecentActions = 25;
// Bounds the distinct first lines kept, since random typing can produce new ones without end.
// Titles already in the map still count, and the kMarkers entries are added whatever the size.
constexpr size_t kMaxTitles = 300;

struct Watch {
  RunOptions options;
  // Atomic because the SIGPROF handler reads it while Pump may be adding to it; relaxed order is
  // enough, as only a change of value matters.
  std::atomic<uint64_t> polls{0};
  uint64_t polls_seen_by_timer = 0;
  uint64_t steps_since_poll = 0;
  uint64_t delivered_at_last_poll = 0;
  uint64_t polls_since_delivery = 0;
  uint64_t last_delivery_ms = 0;
  uint64_t actions = 0;
  // Set to -1 once the count is written, so a second WriteCount does nothing.
  int count_fd = -1;
  std::deque<std::string> recent;
  std::map<std::string, uint64_t> titles;
  uint64_t graphics_actions = 0;
  uint64_t program_starts = 0;
};

// A global because the debug hooks, the signal handler and the atexit handler receive no context
// argument.
Watch* g_watch = nullptr;

class MonkeyFrontend;
MonkeyFrontend* g_frontend = nullptr;

// Declared ahead because Fail calls it, while its body needs the complete MonkeyFrontend, whose
// methods in turn call Fail.
void WriteCount();

// The failure report: what failed, the seed and the line to replay it, the
// last actions and the screen, then the process ends.
[[noreturn]] void Fail(int code, const std::string& what) {
  Watch& w = *g_watch;
  std::fprintf(stderr, "\nMONKEY ECHEC : %s\n", what.c_str());
  std::fprintf(stderr, "  graine %llu, processus %llu, action %llu\n",
               static_cast<unsigned long long>(w.options.seed),
               static_cast<unsigned long long>(w.options.segment),
               static_cast<unsigned long long>(w.actions));
  // The replay line takes the events of the whole seed, not this process's share, because the
  // later processes depend on the files left by the earlier ones.
  std::fprintf(stderr, "  rejouer : %s\n",
               ReplayLine(w.options.seed, w.options.total_events).c_str());
  std::fprintf(stderr, "  dernieres actions :\n");
  for (const std::string& a : w.recent) std::fprintf(stderr, "    %s\n", a.c_str());
  if (HaveMachine()) {
    std::fprintf(stderr, "  ecran :\n");
    const std::string screen = DumpScreen(TheMachine().text());
    std::fputs(screen.c_str(), stderr);
  }
  // A weak symbol is null when no sanitizer runtime is linked in, hence the test before the call.
  if (__sanitizer_print_stack_trace != nullptr) __sanitizer_print_stack_trace();
  std::fflush(stderr);
  // Must come before _Exit, which skips the atexit handler that otherwise writes the count.
  WriteCount();
  std::_Exit(code);
}

class MonkeyFrontend : public HeadlessFrontend {
 public:
  void Pump(Machine& machine, uint64_t idle_polls) override {
    Watch& w = *g_watch;
    w.polls.fetch_add(1, std::memory_order_relaxed);
    w.steps_since_poll = 0;
    // A delivery is noticed at the next poll, which restarts both the poll count and the quiet
    // clock. Without one, the 5,000,001st poll in a row fails the run.
    if (Deliveries() != w.delivered_at_last_poll) {
      w.delivered_at_last_poll = Deliveries();
      w.polls_since_delivery = 0;
      w.last_delivery_ms = NowMs();
    } else if (++w.polls_since_delivery > kPollLimit) {
      Fail(kRunHung, "le programme lit l'entree sans jamais rien prendre");
    }
    HeadlessFrontend::Pump(machine, idle_polls);
  }
  void Delay(Machine& machine, int ms) override {
    // The wait is done first, so that the clock read below already includes it.
    HeadlessFrontend::Delay(machine, ms);
    if (NowMs() - g_watch->last_delivery_ms > kQuietLimitMs)
      Fail(kRunHung, "une heure d'horloge virtuelle sans lire l'entree");
  }
};

void WriteCount() {
  Watch& w = *g_watch;
  if (w.count_fd < 0 || g_frontend == nullptr) return;
  const uint64_t count = g_frontend->Deliveries();
  const ssize_t written = write(w.count_fd, &count, sizeof count);
  (void)written;
  w.count_fd = -1;
}

// The value check: nothing that is not a real of the 6-byte range reaches the
// display or a file.
void CheckValue(double value, const char* where) {
  // NaN and infinities are turned away by isfinite before the range test sees them.
  if (std::isfinite(value) && FitsReal6(value)) return;
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  Fail(kRunFailed, std::string(where) + " a recu " + text);
}

void CountStep() {
  if (++g_watch->steps_since_poll > kStepLimit)
    Fail(kRunHung, "une boucle evalue sans jamais lire l'entree");
}

// Async-signal-safe: a CPU interval without a single poll ends the process.
void OnCpuTimer(int) {
  // The process ends only when two ticks see the same count, so with 60 seconds a loop is stopped
  // between 60 and 120 CPU seconds after its last poll. If there was no poll at all, the first
  // tick ends it.
  Watch& w = *g_watch;
  const uint64_t polls = w.polls.load(std::memory_order_relaxed);
  if (polls != w.polls_seen_by_timer) {
    w.polls_seen_by_timer = polls;
    return;
  }
  static const char kMessage[] =
      "\nMONKEY ECHEC : trop de temps de calcul sans lire l'entree (graine dans la ligne "
      "suivante du programme parent)\n";
  const ssize_t written = write(2, kMessage, sizeof kMessage - 1);
  (void)written;
  // No atexit handler runs here, so the pipe closes empty and RunChild takes the count as 0.
  _exit(kRunHung);
}

void StartCpuWatch(int seconds) {
  struct sigaction action {};
  action.sa_handler = OnCpuTimer;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPROF, &action, nullptr);
  itimerval timer{};
  timer.it_interval.tv_sec = seconds;
  // The first tick needs its own value: with it_value at zero the timer would stay disarmed
  // whatever the interval. ITIMER_PROF counts CPU time, so time spent asleep does not bring a tick
  // nearer.
  timer.it_value.tv_sec = seconds;
  setitimer(ITIMER_PROF, &timer, nullptr);
}

// Questions and prompts that are not on the first line of their screen.
constexpr const char* kMarkers[] = {
    "Voulez vous conserver",       "Entrer X0",        "Entrer l'Ordre",
    "entrer la FINESSE",           "LECTEUR A",        "ENTRER La borne",
    "Voulez vous un autre calcul", "Taper une touche",
};

void NoteScreen(Watch& w, Machine& machine) {
  if (machine.graph().Active()) {
    ++w.graphics_actions;
    return;
  }
  if (w.options.coverage) {
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      const std::string line = ScreenLine(machine.text(), row);
      for (const char* marker : kMarkers)
        if (line.find(marker) != std::string::npos) ++w.titles[std::string("~ ") + marker];
    }
  }
  std::string title = ScreenLine(machine.text(), 1);
  // Leading blanks are dropped so that one title at different indents counts once; an all-blank
  // line becomes the empty title.
  const size_t first = title.find_first_not_of(' ');
  title.erase(0, first == std::string::npos ? title.size() : first);
  if (w.titles.size() < kMaxTitles || w.titles.count(title) != 0) ++w.titles[title];
}

void PrintCoverage(const Watch& w) {
  std::printf("monkey couverture graine=%llu demarrages=%llu actions_graphiques=%llu\n",
              static_cast<unsigned long long>(w.options.seed),
              static_cast<unsigned long long>(w.program_starts),
              static_cast<unsigned long long>(w.graphics_actions));
  for (const auto& [title, count] : w.titles)
    std::printf("  %8llu  %s\n", static_cast<unsigned long long>(count), title.c_str());
  std::fflush(stdout);
}

// The faults the watch must catch, in place of the program.
[[noreturn]] void RunSelfCheck(const std::string& name) {
  volatile double sink = 0;
  if (name == "evaluations") {
    std::string formula = "A*X+B";
    int16_t count = 0, error = 0;
    CompileFunction(formula, count, error);
    const double block[6] = {1, 2, 0, 0, 0, 0};
    for (;;) sink = sink + EvaluateFormula(TheCompiledFormula(), 0, 1.0, block, error);
  }
  if (name == "spin")
    for (;;) sink = sink + 1;
  if (name == "clock")
    for (;;) TheMachine().Delay(1000);
  if (name == "nan") sink = static_cast<double>(FormatReal(std::nan("")).size());
  if (name == "range") sink = EncodeReal6(1e39)[0];
  std::fprintf(stderr, "controle inconnu ou pas pris : %s (%g)\n", name.c_str(),
               static_cast<double>(sink));
  std::exit(kRunDone);
}

}  // namespace

void WriteStartingState(const std::string& dir) {
  AppState state;
  state.FormulaText = "A*EXP(B*X)";
  state.FunctionMissing = state.CoefficientsMissing = state.PointsMissing = 0;
  state.CoefficientCount = 2;
  state.Coefficients[1] = 1;
  state.Coefficients[2] = 0.5;
  state.PointCount = 8;
  for (int i = 1; i <= state.PointCount; ++i) {
    state.PointX[static_cast<size_t>(i)] = i;
    // The offsets 0.1, 0.2, 0 repeat, so the points lie near an exponential but not on it: for i =
    // 4, e^1.8 + 0.1 is about 6.15. Rounding keeps each value one that a 6-byte real holds.
    state.PointY[static_cast<size_t>(i)] = RoundToReal6(std::exp(0.45 * i) + 0.1 * (i % 3));
  }
  // The file is written from StateRecord, so this must follow the last field assignment.
  RefreshStateRecord(state);
  std::ofstream(dir + "/FONC-DE.F", std::ios::binary)
      .write(reinterpret_cast<const char*>(state.StateRecord.data()), kStateRecordSize);
  std::ofstream(dir + "/DATA/ESSAI.DAT", std::ios::binary)
      << "  4\r\n 1 2\r\n 2 4.1\r\n 3 5.9\r\n 1.7014118E38 -1E-39\r\n";
}

std::string ReplayLine(uint64_t seed, uint64_t events) {
  return "korvelan_monkey --seed " + std::to_string(seed) + " --events " + std::to_string(events);
}

void RunAndExit(const RunOptions& options, int count_fd) {
  static Watch watch;
  watch.options = options;
  watch.count_fd = count_fd;
  g_watch = &watch;
  static MonkeyFrontend frontend;
  g_frontend = &frontend;
  frontend.SetMousePresent(true);
  frontend.SetImpatient(true);

  // Each process of a seed has a user of its own, the same on every replay.
  static RandomUser user(options.seed * 1'000'003ull + options.segment);
  static Machine machine(frontend);
  // Drive numbers count from A: as 0, so 2 is C: and 1 is B:.
  machine.fs().MapDrive(2, options.drive_dir);
  machine.fs().MapDrive(1, options.drive_dir + "/b");
  machine.fs().SetCurrentDrive(2);
  machine.printer().SetRecording(false);
  machine.printer().SetSinkEnabled(false);

  frontend.SetRefill([&options](HeadlessFrontend& fe) {
    // The budget is tested between actions, and one action may push many events: a wiped formula
    // line alone sends 205 keys before its text.
    if (g_frontend->Deliveries() >= options.events) return;
    NoteScreen(watch, machine);
    user.Act(fe, machine);
    ++watch.actions;
    watch.recent.push_back(user.LastAction());
    if (watch.recent.size() > kRecentActions) watch.recent.pop_front();
  });
  debug_checks::value_hook = CheckValue;
  debug_checks::step_hook = CountStep;
  // Registered after the statics above are built, so at exit it runs before they are destroyed and
  // can still read them.
  std::atexit([] {
    WriteCount();
    if (g_watch->options.coverage) PrintCoverage(*g_watch);
  });
  StartCpuWatch(options.cpu_watch_seconds);
  // The hooks and the timer must be armed by now, since they are what these faults test.
  if (!options.self_check.empty()) RunSelfCheck(options.self_check);

  // The program ended by the user starts again on the files it left.
  for (;;) {
    // Only the program's state starts afresh; the machine, the user and the counters carry on, so
    // the budget spans all starts.
    ResetAppState();
    ++watch.program_starts;
    if (!RunScript([] { StartUp({}); })) break;
  }
  // Leaving the loop early counts as a hang: 9,990 events of 10,000 fail, 10,000 or more end with
  // kRunDone.
  if (frontend.Deliveries() < options.events)
    Fail(kRunHung, "le programme attend ce que l'utilisateur ne peut pas donner");
  std::exit(kRunDone);
}

}  // namespace korvelan::monkey
