#pragma once
// frontend/headless/: the front-end of the tests and of batch work.
//
// The headless front-end: a script of input events instead of a person, a
// virtual clock, and records of what the program made heard or printed. Used
// by the tests and for batch work. When the program waits for input and the
// script has nothing left that it can deliver, ScriptExhausted is thrown, so
// a test can never hang.
//
// Delivery follows a typist: the next key is given when the keyboard buffer
// is empty and the program has polled a few times without finding input
// (a Burst gives several keys at once); a mouse event is given once
// the program has read the mouse since the previous mouse change, so a press
// is always seen before its release; Wait(ms) lets virtual time pass.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Frontend.h"
#include "platform/Machine.h"

namespace korvelan {

struct ScriptExhausted : std::runtime_error {
  explicit ScriptExhausted(const std::string& why) : std::runtime_error(why) {}
};

struct ToneRecord {
  int hz = 0;
  uint64_t start_ms = 0;
  uint64_t duration_ms = 0;
};

class HeadlessFrontend : public Frontend {
 public:
  // Polls in a row without new input after which an empty script ends the run.
  static constexpr uint64_t kIdleLimit = 2000;
  // Polls in a row without progress after which even a non-empty script ends
  // the run (the program waits for something the script does not give).
  static constexpr uint64_t kStuckLimit = 200000;
  // A person types the next key only once the program waits for it: the
  // next event is given after this many polls in a row that found nothing,
  // so a loop that empties pending input does not swallow what comes next.
  static constexpr uint64_t kTypistPolls = 3;

  // Script. Text is UTF-8 and typed as CP437 characters, one key each.
  HeadlessFrontend& Type(std::string_view utf8_text);
  // A named key: "Enter", "Esc", "Tab", "Backspace", "Shift+Tab", "F1".."F10",
  // "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del",
  // "Alt+F4", "Alt+X" (any letter), "Ctrl+S" (any letter). Unknown names abort.
  HeadlessFrontend& Key(std::string_view name);
  // Several keys (UTF-8 text) waiting in the buffer at the same time.
  HeadlessFrontend& Burst(std::string_view utf8_text);
  // Raw bytes pushed at once (for odd keys: a lone 0, an untranslated scan code).
  HeadlessFrontend& Bytes(std::vector<uint8_t> bytes);
  // Mouse: at a 1-based text cell (driver units 8 * (cell - 1)), or at a
  // pixel / driver position.
  HeadlessFrontend& MouseCell(int column, int row);
  HeadlessFrontend& MousePixel(int x, int y);
  HeadlessFrontend& Press(int button);    // 1 left, 2 right, 3 both
  HeadlessFrontend& Release(int button);  // releases those buttons
  HeadlessFrontend& ClickCell(int column, int row, int button = 1);
  HeadlessFrontend& ClickPixel(int x, int y, int button = 1);
  HeadlessFrontend& Wait(int ms);
  void SetMousePresent(bool present) { mouse_present_ = present; }
  bool ScriptEmpty() const { return script_.empty(); }

  // Records.
  int Bells() const { return bells_; }
  void ClearBells() { bells_ = 0; }
  const std::vector<ToneRecord>& Tones() const { return tones_; }
  int Presents() const { return presents_; }

  // Frontend.
  void Pump(Machine& machine, uint64_t idle_polls) override;
  void Delay(Machine& machine, int ms) override;
  uint64_t NowMs() const override { return now_ms_; }
  void Bell() override { ++bells_; }
  void Tone(int hz) override;
  bool MousePresent() const override { return mouse_present_; }
  void Present(Machine&) override { ++presents_; }

 private:
  struct Event {
    enum Kind { kKeys, kMoveCell, kMovePixel, kPress, kRelease, kWait } kind;
    std::vector<uint8_t> bytes;
    int a = 0, b = 0;
    uint64_t deadline = 0;  // for kWait, set when it reaches the head
    bool started = false;
  };
  HeadlessFrontend& Push(Event e);
  bool TryDeliver(Machine& machine, uint64_t idle_polls);
  std::deque<Event> script_;
  uint64_t now_ms_ = 0;
  int bells_ = 0;
  int presents_ = 0;
  int buttons_ = 0;
  bool mouse_present_ = false;
  std::vector<ToneRecord> tones_;
};

// A complete headless PC for a test: the front-end, the machine (which is
// TheMachine() while this lives), drive C: mapped to a fresh temporary
// directory (removed afterwards), the printer only recording.
class HeadlessPc {
 public:
  HeadlessPc();
  ~HeadlessPc();
  HeadlessFrontend& fe() { return frontend_; }
  Machine& machine() { return *machine_; }
  const std::string& dir() const { return dir_; }
  // Host path of a file in drive C:'s root.
  std::string HostFile(std::string_view name) const;

 private:
  HeadlessFrontend frontend_;
  std::unique_ptr<Machine> machine_;
  std::string dir_;
};

// Runs `command` until it returns or the script runs out. Returns true when
// the command returned by itself.
bool RunScript(const std::function<void()>& command);

// The 80 x 25 characters of the screen as UTF-8, one line per row, each line
// ended by '\n'; ScreenLine gives one 1-based row without trailing blanks.
std::string DumpScreen(const TextScreen& screen);
std::string ScreenLine(const TextScreen& screen, int row);
// The attributes as two hex digits per cell, one line per row.
std::string DumpAttributes(const TextScreen& screen);

}  // namespace korvelan
