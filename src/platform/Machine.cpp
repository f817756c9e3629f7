#include "platform/Machine.h"

#include <cstdio>
#include <cstdlib>

namespace korvelan {

namespace {
Machine* g_running = nullptr;
}  // namespace

Machine::Machine(Frontend& frontend)
    : frontend_(frontend),
      crt_(*this, text_),
      keyboard_(*this),
      mouse_(*this),
      speaker_(*this),
      clock_(*this) {
  g_running = this;
}

Machine::~Machine() {
  if (g_running == this) g_running = nullptr;
}

Machine& TheMachine() {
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
    Exit(exit_code_);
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
  if (!exit_notice_.empty()) std::fprintf(stderr, "%s\n", exit_notice_.c_str());
  std::exit(code);
}

}  // namespace korvelan
