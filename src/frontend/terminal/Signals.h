#pragma once
// The terminal front-end's signal handling. SIGTERM, SIGHUP and SIGINT (sent
// from outside: Ctrl+C is a key) ask the Machine for an orderly end (it saves
// the state at its next poll and exits through the front-end's Shutdown);
// any mix of them is one request. The same signal a third time while that
// has not happened restores the terminal and ends at once. SIGWINCH notes a
// resize.
// A crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) restores the terminal
// with async-signal-safe calls only, then lets the signal take its course.

#include <string>

namespace korvelan {
class Machine;
}

namespace korvelan::term {

// Remembers the terminal modes of `tty_fd` as they are now (before the
// front-end changes them), to put back on a crash.
void RememberTerminalModes(int tty_fd);
// `reset` is what puts the terminal's own state back (mouse reporting,
// cursor, colours, main screen); written by a crash handler as it is.
void InstallSignalHandlers(const std::string& reset);
void RemoveSignalHandlers();
// The machine whose RequestShutdown a termination signal calls.
void SetShutdownTarget(Machine* machine);
bool ShutdownSignalled();
// 128 + the first shutdown signal received, 0 while none came: the exit
// status of a run ended that way.
int ShutdownExitStatus();
// True once per resize signal received since the last call.
bool TakeResizeSignal();
// Puts the remembered terminal modes back (tcsetattr).
void RestoreTerminalModes();

}  // namespace korvelan::term
