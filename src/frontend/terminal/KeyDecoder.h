#pragma once
// Turns the bytes a terminal sends into what the PC would have received: BIOS
// keys (a character, or 0 and a scan code), mouse reports in text cells, and
// the terminal's answers to our queries. A pure parser: it is fed byte
// strings and answers "need more bytes" for an incomplete sequence instead of
// guessing; the caller decides, after a short wait, that nothing more is
// coming (a lone Esc is then the Esc key).
//
// Understood: UTF-8 text (as CP437), control codes, Esc prefixes for Alt,
// CSI and SS3 sequences of xterm, tmux/screen, rxvt and the Linux console
// (with xterm's modifier parameters), SGR (1006) and X10 mouse reports, the
// primary device attributes answer and the cell-size answer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvelan::term {

enum class MouseAction : uint8_t { kPress, kRelease, kMotion };

struct InputEvent {
  enum class Kind : uint8_t {
    kKey,               // `code`, with `extended` when it is 0 + scan code
    kMouse,             // `column`, `row` (1-based cells), `action`, `button`
    kDeviceAttributes,  // `sixel`: the terminal can show sixel images
    kCellSize,          // `width_px`, `height_px` of one character cell
    kIgnored,           // a sequence we know and drop, or a stray byte
  };
  Kind kind = Kind::kIgnored;
  uint8_t code = 0;
  bool extended = false;
  int column = 0;
  int row = 0;
  MouseAction action = MouseAction::kMotion;
  int button = -1;  // 0 left, 1 middle, 2 right, -1 none (a release of all)
  bool sixel = false;
  int width_px = 0;
  int height_px = 0;
};

enum class DecodeStatus : uint8_t { kEvent, kNeedMore };

// Decodes the first event at the start of `bytes`. On kEvent, `consumed`
// (at least 1) bytes make it. kNeedMore means the bytes so far begin a
// sequence; with `no_more_coming` the decoder never answers kNeedMore but
// takes the bytes for what they are (a lone Esc is the Esc key).
DecodeStatus DecodeInput(std::string_view bytes, bool no_more_coming, InputEvent& event,
                         size_t& consumed);

// A buffer of received bytes in front of DecodeInput.
class InputDecoder {
 public:
  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The next complete event; false when the buffer is empty or holds only the
  // start of a sequence (unless `no_more_coming`, which takes it as it is).
  bool Next(InputEvent& event, bool no_more_coming = false);
  bool HasPending() const { return !pending_.empty(); }
  void Clear() { pending_.clear(); }

 private:
  std::string pending_;
};

// Decodes all of `bytes` as if nothing followed them and gives the keys as
// the BIOS buffer would hold them (extended keys as 0 then the scan code);
// mouse reports and answers are skipped. For tests and tools.
std::vector<uint8_t> DecodeKeysForTest(std::string_view bytes);

}  // namespace korvelan::term
