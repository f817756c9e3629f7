/*
 * Queues scripted keystrokes, mouse actions, pauses and a shutdown request, and feeds them to a
 * Machine from inside its own polling. The builder calls only append events; nothing reaches the
 * machine until Pump runs, which tries the head of the queue, skips idle pauses and throws
 * ScriptExhausted once too many polls have passed. Time is a counter moved by Delay and by skipped
 * pauses, so tone records and waits do not depend on the host clock. HeadlessPc ties such a
 * front-end to a machine and a temporary directory, and the functions at the end turn the text
 * screen into strings for comparison.
 */
#include "frontend/headless/Headless.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/Cp437.h"

namespace korvelan {

namespace {

// An extended key is sent as two bytes, 0 and then `code`; a plain key is the single byte `code`.
struct NamedKey {
  std::string_view name;
  bool extended;
  uint8_t code;
};

// The keys a script can name, as the PC keyboard delivers them.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", false, 13},    {"Esc", false, 27},        {"Tab", false, 9},
    {"Backspace", false, 8}, {"Shift+Tab", true, 0x0F}, {"F1", true, 0x3B},
    {"F2", true, 0x3C},      {"F3", true, 0x3D},        {"F4", true, 0x3E},
    {"F5", true, 0x3F},      {"F6", true, 0x40},        {"F7", true, 0x41},
    {"F8", true, 0x42},      {"F9", true, 0x43},        {"F10", true, 0x44},
    {"Home", true, 0x47},    {"Up", true, 0x48},        {"PgUp", true, 0x49},
    {"Left", true, 0x4B},    {"Right", true, 0x4D},     {"End", true, 0x4F},
    {"Down", true, 0x50},    {"PgDn", true, 0x51},      {"Ins", true, 0x52},
    {"Del", true, 0x53},     {"Alt+F4", true, 0x6B},
};

// The bytes of a named key; false for a name the script cannot use.
bool LookUpKey(std::string_view name, std::vector<uint8_t>& bytes) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) {
      bytes = k.extended ? std::vector<uint8_t>{0, k.code} : std::vector<uint8_t>{k.code};
      return true;
    }
  }
  // Table names match exactly, case included; Alt and Ctrl combinations are worked out here. A
  // scan code of 0 means the character has no Alt key, and the name is then refused.
  if (name.size() == 5 && name.substr(0, 4) == "Alt+") {
    uint8_t scan = AltScanCode(name[4]);
    if (scan != 0) {
      bytes = {0, scan};
      return true;
    }
  }
  // Control characters number the letters from 1 in either case: "Ctrl+S" and "Ctrl+s" both give
  // 'S' - 'A' + 1 = 19.
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl+") {
    char c = name[5];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') {
      bytes = {static_cast<uint8_t>(c - 'A' + 1)};
      return true;
    }
  }
  return false;
}

// A misspelt key stops the process at once instead of leaving a script that silently does
// something else. KnowsKey makes the same lookup without that risk.
std::vector<uint8_t> KeyBytes(std::string_view name) {
  std::vector<uint8_t> bytes;
  if (LookUpKey(name, bytes)) return bytes;
  std::fprintf(stderr, "touche inconnue dans le script : %.*s\n", static_cast<int>(name.size()),
               name.data());
  std::abort();
}

}  // namespace

HeadlessFrontend& HeadlessFrontend::Push(Event e) {
  script_.push_back(std::move(e));
  return *this;
}

// Conversion comes before the split, so an accented letter of two UTF-8 bytes is one key. Each
// character is its own event and waits for its own turn, unlike in Burst.
HeadlessFrontend& HeadlessFrontend::Type(std::string_view utf8_text) {
  for (char c : Utf8ToCp437(utf8_text)) Push({Event::kKeys, {static_cast<uint8_t>(c)}});
  return *this;
}

bool HeadlessFrontend::KnowsKey(std::string_view name) {
  std::vector<uint8_t> bytes;
  return LookUpKey(name, bytes);
}

HeadlessFrontend& HeadlessFrontend::Key(std::string_view name) {
  return Push({Event::kKeys, KeyBytes(name)});
}

HeadlessFrontend& HeadlessFrontend::Burst(std::string_view utf8_text) {
  std::string cp = Utf8ToCp437(utf8_text);
  return Push({Event::kKeys, std::vector<uint8_t>(cp.begin(), cp.end())});
}

HeadlessFrontend& HeadlessFrontend::Bytes(std::vector<uint8_t> bytes) {
  return Push({Event::kKeys, std::move(bytes)});
}

HeadlessFrontend& HeadlessFrontend::MouseCell(int column, int row) {
  return Push({Event::kMoveCell, {}, column, row});
}

HeadlessFrontend& HeadlessFrontend::MousePixel(int x, int y) {
  return Push({Event::kMovePixel, {}, x, y});
}

HeadlessFrontend& HeadlessFrontend::Press(int button) {
  return Push({Event::kPress, {}, button});
}

HeadlessFrontend& HeadlessFrontend::Release(int button) {
  return Push({Event::kRelease, {}, button});
}

// Three separate events, so the program has to read the mouse between the move, the press and the
// release.
HeadlessFrontend& HeadlessFrontend::ClickCell(int column, int row, int button) {
  return MouseCell(column, row).Press(button).Release(button);
}

HeadlessFrontend& HeadlessFrontend::ClickPixel(int x, int y, int button) {
  return MousePixel(x, y).Press(button).Release(button);
}

HeadlessFrontend& HeadlessFrontend::Wait(int ms) {
  return Push({Event::kWait, {}, ms});
}

HeadlessFrontend& HeadlessFrontend::RequestShutdown() {
  return Push({Event::kShutdown, {}});
}

// A duration of 0 marks the tone still sounding. Any call closes it, whether it brings silence or
// a new pitch: Tone(440) at 100 ms and Tone(0) at 150 ms leave one record of 440 Hz, start 100,
// duration 50.
void HeadlessFrontend::Tone(int hz) {
  if (!tones_.empty() && tones_.back().duration_ms == 0 && tones_.back().hz != 0) {
    tones_.back().duration_ms = now_ms_ - tones_.back().start_ms;
  }
  if (hz != 0) tones_.push_back({hz, now_ms_, 0});
}

// Delivers the head of the script when its condition holds; true when
// something was delivered.
bool HeadlessFrontend::TryDeliver(Machine& machine, uint64_t idle_polls) {
  // Refilling comes first, so events added by the callback can be delivered in this same poll.
  if (script_.empty() && refill_) refill_(*this);
  const bool delivered = Deliver(machine, idle_polls);
  if (delivered) ++deliveries_;
  return delivered;
}

// Handles at most one event per call, apart from elapsed pauses, which are dropped on the way and
// do not count as a delivery.
bool HeadlessFrontend::Deliver(Machine& machine, uint64_t idle_polls) {
  while (!script_.empty() && script_.front().kind == Event::kWait) {
    Event& w = script_.front();
    // The deadline is counted from the moment the pause reaches the head, not from when it was
    // queued, so two pauses in a row add up.
    if (!w.started) {
      w.started = true;
      w.deadline = now_ms_ + static_cast<uint64_t>(w.a);
    }
    if (now_ms_ < w.deadline) return false;
    script_.pop_front();
  }
  if (script_.empty() || idle_polls < kTypistPolls) return false;
  Event& e = script_.front();
  Mouse& mouse = machine.mouse();
  const bool tired_of_waiting = impatient_ && idle_polls >= kImpatientPolls;
  // A shutdown needs neither an empty keyboard buffer nor a mouse that has been read.
  if (e.kind == Event::kShutdown) {
    script_.pop_front();
    machine.RequestShutdown();
    return true;
  }
  if (e.kind == Event::kKeys) {
    if (!machine.keyboard().Empty() && !tired_of_waiting) return false;
    for (size_t i = 0; i < e.bytes.size(); ++i) {
      // A 0 takes the next byte with it as an extended key: {0, 0x3B} is F1. A 0 in last place has
      // no partner and goes in as a plain character.
      if (e.bytes[i] == 0 && i + 1 < e.bytes.size()) {
        machine.keyboard().PushExtended(e.bytes[i + 1]);
        ++i;
      } else {
        machine.keyboard().PushChar(e.bytes[i]);
      }
    }
    // Removed only now, because `e` refers to the head of the queue.
    script_.pop_front();
    return true;
  }
  if (!mouse.ObservedSinceChange() && !tired_of_waiting) return false;
  switch (e.kind) {
    case Event::kMoveCell: {
      // Text cells in text mode; in graphics mode a cell is 8 x 8 pixels.
      mouse.HostMove(8 * (e.a - 1), 8 * (e.b - 1));
      break;
    }
    case Event::kMovePixel:
      mouse.HostMove(e.a, e.b);
      break;
    case Event::kPress:
      // Buttons are a bit mask kept across events: Press(1) then Press(2) reports 3, and
      // Release(1) then leaves 2.
      buttons_ |= e.a;
      mouse.HostButtons(buttons_);
      break;
    case Event::kRelease:
      buttons_ &= ~e.a;
      mouse.HostButtons(buttons_);
      break;
    default:
      break;
  }
  script_.pop_front();
  machine.NoteInput();
  return true;
}

void HeadlessFrontend::Pump(Machine& machine, uint64_t idle_polls) {
  if (TryDeliver(machine, idle_polls)) return;
  // The attempt above has already started a pause found at the head, so its deadline is valid
  // here. Moving the clock there lets the second attempt drop the pause and deliver the event
  // behind it.
  if (!script_.empty() && script_.front().kind == Event::kWait && idle_polls > 50) {
    // The program only polls: the user's pause passes at once.
    now_ms_ = script_.front().deadline;
    if (TryDeliver(machine, idle_polls)) return;
  }
  if (script_.empty() && idle_polls > kIdleLimit) throw ScriptExhausted("script epuise");
  if (idle_polls > kStuckLimit)
    throw ScriptExhausted("script bloque : le programme attend autre chose");
}

// Only advances the clock; a pause that this covers is noticed at the next Pump.
void HeadlessFrontend::Delay(Machine& machine, int ms) {
  now_ms_ += static_cast<uint64_t>(ms);
  (void)machine;
}

// --- HeadlessPc ---

HeadlessPc::HeadlessPc() {
  // mkdtemp writes the unique name over the X's, so the template must be a writable array.
  char templ[] = "/tmp/korvelan-test-XXXXXX";
  char* made = mkdtemp(templ);
  if (made == nullptr) std::abort();
  dir_ = made;
  machine_ = std::make_unique<Machine>(frontend_);
  machine_->fs().MapDrive(2, dir_);
  machine_->fs().SetCurrentDrive(2);
  machine_->printer().SetRecording(true);
  machine_->printer().SetSinkEnabled(false);
}

HeadlessPc::~HeadlessPc() {
  // The machine goes before the directory its drive is mapped to. The error code form keeps a
  // failed removal from throwing out of the destructor.
  machine_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string HeadlessPc::HostFile(std::string_view name) const {
  return dir_ + "/" + std::string(name);
}

// Only the end of the script is absorbed; any other exception reaches the caller.
bool RunScript(const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

std::string ScreenLine(const TextScreen& screen, int row) {
  std::string cp;
  for (int c = 0; c < TextScreen::kColumns; ++c) cp += static_cast<char>(screen.Char(row - 1, c));
  // Trimmed while one byte is still one cell. A blank row finds no such character and becomes an
  // empty string.
  size_t end = cp.find_last_not_of(' ');
  cp.resize(end == std::string::npos ? 0 : end + 1);
  return Cp437ToUtf8(cp);
}

std::string DumpScreen(const TextScreen& screen) {
  std::string out;
  for (int r = 0; r < TextScreen::kRows; ++r) {
    std::string cp;
    for (int c = 0; c < TextScreen::kColumns; ++c) cp += static_cast<char>(screen.Char(r, c));
    out += Cp437ToUtf8(cp);
    out += '\n';
  }
  return out;
}

std::string DumpAttributes(const TextScreen& screen) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int r = 0; r < TextScreen::kRows; ++r) {
    for (int c = 0; c < TextScreen::kColumns; ++c) {
      uint8_t a = screen.Attr(r, c);
      // High half first: attribute 0x1F is written "1F".
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace korvelan
