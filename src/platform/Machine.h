#pragma once
// platform/: the virtual PC the program runs on (text screen, keyboard,
// mouse, speaker and clock, drives, BGI graphics, printer port, the 6-byte
// real), with no dependency; a front-end shows it to a person.
//
// The machine owns the devices and the front-end that shows them. Program
// code reaches the devices through the accessors at the bottom (crt(),
// keyboard(), ...), which name the machine that runs.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Crt.h"
#include "platform/DosFs.h"
#include "platform/Frontend.h"
#include "platform/Graph.h"
#include "platform/Keyboard.h"
#include "platform/Mouse.h"
#include "platform/Printer.h"
#include "platform/Sound.h"
#include "platform/TextScreen.h"

namespace korvelan {

class Machine {
 public:
  // The machine becomes the one that runs (TheMachine) until it is
  // destroyed; then the machine that ran before it runs again. Machines
  // nest: a test may make one inside another.
  explicit Machine(Frontend& frontend);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  TextScreen& text() { return text_; }
  Crt& crt() { return crt_; }
  Keyboard& keyboard() { return keyboard_; }
  Mouse& mouse() { return mouse_; }
  Speaker& speaker() { return speaker_; }
  Clock& clock() { return clock_; }
  DosFs& fs() { return fs_; }
  Graph& graph() { return graph_; }
  Printer& printer() { return printer_; }
  Frontend& frontend() { return frontend_; }

  // Every poll for input passes here: it counts one more idle poll and lets
  // the front-end pump its events with that count (a front-end may wait a
  // little once the count is high).
  void Poll();
  // A device received input (a key, a mouse move or button): the idle count
  // starts again from 0.
  void NoteInput() { idle_polls_ = 0; }
  // The polls since the last input.
  uint64_t IdlePolls() const { return idle_polls_; }
  void Delay(int ms);
  uint64_t NowMs() const;
  void Bell();
  // Presents the screen if the last presentation is older than 1/60 s.
  void MaybePresent();

  // The program's own reaction to an outside request to end (SIGTERM,
  // SIGHUP): the state saver, run from a poll before the process exits.
  void SetShutdownHook(std::function<void()> hook) { shutdown_hook_ = std::move(hook); }
  void RequestShutdown() { shutdown_requested_ = true; }
  bool ShutdownRequested() const { return shutdown_requested_; }
  // Ends the process with `code` after the front-end restored what it changed.
  [[noreturn]] void Exit(int code);

 private:
  Frontend& frontend_;
  TextScreen text_;
  Crt crt_;
  Keyboard keyboard_;
  Mouse mouse_;
  Speaker speaker_;
  Clock clock_;
  DosFs fs_;
  Graph graph_;
  Printer printer_;
  uint64_t idle_polls_ = 0;
  uint64_t last_present_ms_ = 0;
  bool shutdown_requested_ = false;
  bool shutting_down_ = false;
  std::function<void()> shutdown_hook_;
};

// The machine that runs: the one made last of those that still exist. Ends
// the process with a message when none exists (a program call outside any
// machine is a fault of the caller).
Machine& TheMachine();
bool HaveMachine();

inline TextScreen& textScreen() {
  return TheMachine().text();
}
inline Crt& crt() {
  return TheMachine().crt();
}
inline Keyboard& keyboard() {
  return TheMachine().keyboard();
}
inline Mouse& mouse() {
  return TheMachine().mouse();
}
inline Speaker& speaker() {
  return TheMachine().speaker();
}
inline Clock& timer() {
  return TheMachine().clock();
}
inline DosFs& dosFs() {
  return TheMachine().fs();
}
inline Graph& graph() {
  return TheMachine().graph();
}
inline Printer& printer() {
  return TheMachine().printer();
}

}  // namespace korvelan
