#pragma once
// What shows the virtual PC to a person (or to a test) and feeds it input.
// The Machine calls the front-end on every poll for input and during every
// delay; there is no other thread and no callback from outside.

#include <cstdint>

namespace korvelan {

class Machine;

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Called on every poll for input (KeyPressed, ReadKey, mouse status) and
  // repeatedly during delays. The front-end presents what changed (the text
  // screen, or the framebuffer while graphics mode is on) and moves pending
  // user input into the keyboard buffer and the mouse driver.
  // `idle_polls` counts the polls in a row that found no new input: a
  // front-end may then block for a short while (a few ms) waiting for input,
  // so that the program's polling loops cost no CPU; the headless front-end
  // ends a test whose script is exhausted (it throws ScriptExhausted).
  virtual void Pump(Machine& machine, uint64_t idle_polls) = 0;

  // Waits `ms` milliseconds of the front-end's clock, pumping input meanwhile.
  virtual void Delay(Machine& machine, int ms) = 0;
  virtual uint64_t NowMs() const = 0;

  // The BEL character was written to the screen.
  virtual void Bell() = 0;
  // The speaker plays `hz` (0 = silence).
  virtual void Tone(int hz) = 0;
  // Whether a mouse driver would answer the reset call.
  virtual bool MousePresent() const = 0;

  // Long work that only writes (no poll) is presented through this, at most
  // 60 times a second.
  virtual void Present(Machine& machine) = 0;

  // Restores whatever the front-end changed (terminal modes). Called once
  // before the process ends, on every way out.
  virtual void Shutdown() {}
};

}  // namespace korvelan
