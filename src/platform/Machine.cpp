#include "platform/Machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace korvelan {

namespace {

// The machines that exist, in the order they were made; the last one runs
// and is kept at hand, since every device call asks for it. The list is
// never destroyed, so a machine may still end during the process's exit.
std::vector<Machine*>& Machines() {
  static auto* machines = new std::vector<Machine*>;
  return *machines;
}
Machine* g_running = nullptr;

[[noreturn]] void NoMachine() {
  std::fputs("korvelan : aucune machine ne tourne\n", stderr);
  std::abort();
}

}  // namespace

Machine::Machine(Frontend& frontend)
    : frontend_(frontend),
      crt_(*this, text_),
      keyboard_(*this),
      mouse_(*this),
      speaker_(*this),
      clock_(*this) {
  Machines().push_back(this);
  g_running = this;
}

Machine::~Machine() {
  std::vector<Machine*>& machines = Machines();
  machines.erase(std::remove(machines.begin(), machines.end(), this), machines.end());
  g_running = machines.empty() ? nullptr : machines.back();
}

Machine& TheMachine() {
  if (g_running == nullptr) NoMachine();
  return *g_running;
}
bool HaveMachine() {
  return g_running != nullptr;
}

void Machine::Poll() {
  ++idle_polls_;
  frontend_.Pump(*this, idle_polls_);
  if (shutdown_requested_ && !shutting_down_) {
    shutting_down_ = true;
    if (shutdown_hook_) shutdown_hook_();
    Exit(0);
  }
}

void Machine::Delay(int ms) {
  if (ms > 0) frontend_.Delay(*this, ms);
  if (shutdown_requested_ && !shutting_down_) Poll();
}

uint64_t Machine::NowMs() const {
  return frontend_.NowMs();
}

void Machine::Bell() {
  frontend_.Bell();
}

void Machine::MaybePresent() {
  uint64_t now = frontend_.NowMs();
  if (now - last_present_ms_ >= 16) {
    last_present_ms_ = now;
    frontend_.Present(*this);
  }
}

void Machine::Exit(int code) {
  printer_.EndJob();
  frontend_.Shutdown();
  std::exit(code);
}

}  // namespace korvelan
