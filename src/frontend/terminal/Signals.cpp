#include "frontend/terminal/Signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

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
volatile sig_atomic_t g_shutdown_count = 0;
volatile sig_atomic_t g_resized = 0;
bool g_installed = false;

void RestoreFromHandler() {
  if (g_tty_fd >= 0 && g_reset_length > 0) {
    ssize_t ignored = write(g_tty_fd, g_reset, g_reset_length);
    (void)ignored;
  }
  if (g_have_modes) tcsetattr(g_tty_fd, TCSANOW, &g_saved_modes);
}

void OnShutdownSignal(int sig) {
  g_shutdown_count = g_shutdown_count + 1;
  if (g_shutdown_count >= 3) {
    // The orderly end did not come: the program is stuck somewhere.
    RestoreFromHandler();
    _exit(128 + sig);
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
  return g_shutdown_count > 0;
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
