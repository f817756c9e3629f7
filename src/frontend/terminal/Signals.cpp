#include "frontend/terminal/Signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "platform/Machine.h"

namespace korvelan::term {

namespace {

constexpr int kShutdownSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

int g_tty_fd = -1;
termios g_saved_modes;
bool g_have_modes = false;
// The reset bytes live in a fixed buffer: a handler must not allocate.
char g_reset[512];
size_t g_reset_length = 0;
std::atomic<Machine*> g_target{nullptr};
// Each shutdown signal masks the others while it is handled (sa_mask), so
// these are never written by two handlers at once.
volatile sig_atomic_t g_first_signal = 0;
volatile sig_atomic_t g_received[std::size(kShutdownSignals)] = {};
volatile sig_atomic_t g_resized = 0;
bool g_installed = false;

void RestoreFromHandler() {
  if (g_tty_fd >= 0 && g_reset_length > 0) {
    ssize_t ignored = write(g_tty_fd, g_reset, g_reset_length);
    (void)ignored;
  }
  if (g_have_modes) tcsetattr(g_tty_fd, TCSANOW, &g_saved_modes);
}

size_t ShutdownSignalIndex(int sig) {
  for (size_t i = 0; i < std::size(kShutdownSignals); ++i)
    if (kShutdownSignals[i] == sig) return i;
  return 0;
}

void OnShutdownSignal(int sig) {
  if (g_first_signal == 0) g_first_signal = sig;
  const size_t index = ShutdownSignalIndex(sig);
  g_received[index] = g_received[index] + 1;
  // Only the same signal sent a third time means that the orderly end did
  // not come (the program is stuck somewhere). Different signals arriving
  // together (a session closing sends HUP, then TERM...) are one request.
  if (g_received[index] >= 3) {
    RestoreFromHandler();
    _exit(128 + g_first_signal);
  }
  // Only a flag: the Machine acts on it at its next poll.
  if (Machine* machine = g_target.load()) machine->RequestShutdown();
}

void OnResize(int) {
  g_resized = 1;
}

void OnCrash(int sig) {
  RestoreFromHandler();
  // SA_RESETHAND put the default action back: the signal ends the process.
  raise(sig);
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int shutdown : kShutdownSignals) sigaddset(&action.sa_mask, shutdown);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

}  // namespace

void RememberTerminalModes(int tty_fd) {
  g_tty_fd = tty_fd;
  g_have_modes = tcgetattr(tty_fd, &g_saved_modes) == 0;
}

void InstallSignalHandlers(const std::string& reset) {
  g_reset_length = std::min(reset.size(), sizeof g_reset);
  std::memcpy(g_reset, reset.data(), g_reset_length);
  for (int sig : kShutdownSignals) Install(sig, OnShutdownSignal, 0);
  for (int sig : kCrashSignals) Install(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
  Install(SIGWINCH, OnResize, SA_RESTART);
  Install(SIGPIPE, SIG_IGN, 0);
  // Ctrl+Z is a key here (its code 26); the suspend character is disabled,
  // so no stop signal can leave the terminal in our modes.
  g_installed = true;
}

void RemoveSignalHandlers() {
  if (!g_installed) return;
  for (int sig : kShutdownSignals) Install(sig, SIG_DFL, 0);
  for (int sig : kCrashSignals) Install(sig, SIG_DFL, 0);
  Install(SIGWINCH, SIG_DFL, 0);
  g_installed = false;
  g_target = nullptr;
}

void SetShutdownTarget(Machine* machine) {
  g_target = machine;
}

bool ShutdownSignalled() {
  return g_first_signal != 0;
}

int ShutdownExitStatus() {
  return g_first_signal == 0 ? 0 : 128 + g_first_signal;
}

bool TakeResizeSignal() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

void RestoreTerminalModes() {
  if (g_have_modes) tcsetattr(g_tty_fd, TCSANOW, &g_saved_modes);
}

}  // namespace korvelan::term
