#pragma once
// The PC speaker and the millisecond clock. Delay passes through the
// Machine, so input typed during a pause is kept and the screen is presented;
// the headless front-end's clock is virtual and a delay costs nothing.

#include <cstdint>

namespace korvelan {

class Machine;

class Speaker {
 public:
  explicit Speaker(Machine& machine) : machine_(machine) {}
  void Sound(int hz);  // starts a tone
  void NoSound();      // silence
  int CurrentTone() const { return hz_; }

 private:
  Machine& machine_;
  int hz_ = 0;
};

class Clock {
 public:
  explicit Clock(Machine& machine) : machine_(machine) {}
  void Delay(int ms);
  uint64_t NowMs() const;

 private:
  Machine& machine_;
};

}  // namespace korvelan
