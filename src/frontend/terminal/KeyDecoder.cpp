#include "frontend/terminal/KeyDecoder.h"

#include <algorithm>

#include "frontend/terminal/BiosKeys.h"
#include "platform/Cp437.h"

namespace korvelan::term {

namespace {

constexpr uint8_t kEsc = 0x1B;  // the byte that starts every sequence
// A control sequence longer than this is garbage: it is dropped.
constexpr size_t kMaxSequence = 64;

InputEvent CharKey(uint8_t code) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.code = code;
  return e;
}

InputEvent ExtendedKey(uint8_t scan) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.code = scan;
  e.extended = true;
  return e;
}

InputEvent Ignored() {
  return InputEvent{};
}

InputEvent Named(PcKey key, int modifiers) {
  return ExtendedKey(ExtendedScanCode(key, modifiers));
}

// ESC [ n ~ : the key numbered n, and the modifier the number itself
// carries (rxvt and the Linux console number Shift+F3..F10 on from 25).
struct TildeCode {
  int n;
  PcKey key;
  int modifiers;
};
constexpr TildeCode kTildeCodes[] = {
    {1, PcKey::kHome, 0},         {2, PcKey::kIns, 0},         {3, PcKey::kDel, 0},
    {4, PcKey::kEnd, 0},          {5, PcKey::kPgUp, 0},        {6, PcKey::kPgDn, 0},
    {7, PcKey::kHome, 0},         {8, PcKey::kEnd, 0},         {11, PcKey::kF1, 0},
    {12, PcKey::kF2, 0},          {13, PcKey::kF3, 0},         {14, PcKey::kF4, 0},
    {15, PcKey::kF5, 0},          {17, PcKey::kF6, 0},         {18, PcKey::kF7, 0},
    {19, PcKey::kF8, 0},          {20, PcKey::kF9, 0},         {21, PcKey::kF10, 0},
    {23, PcKey::kF11, 0},         {24, PcKey::kF12, 0},        {25, PcKey::kF3, kModShift},
    {26, PcKey::kF4, kModShift},  {28, PcKey::kF5, kModShift}, {29, PcKey::kF6, kModShift},
    {31, PcKey::kF7, kModShift},  {32, PcKey::kF8, kModShift}, {33, PcKey::kF9, kModShift},
    {34, PcKey::kF10, kModShift},
};

// The keys named by a letter after ESC [ or ESC O.
struct LetterCode {
  uint8_t final;
  PcKey key;
};
constexpr LetterCode kLetterCodes[] = {
    {'A', PcKey::kUp},   {'B', PcKey::kDown}, {'C', PcKey::kRight}, {'D', PcKey::kLeft},
    {'H', PcKey::kHome}, {'F', PcKey::kEnd},  {'P', PcKey::kF1},    {'Q', PcKey::kF2},
    {'R', PcKey::kF3},   {'S', PcKey::kF4},
};

// rxvt's arrows with a modifier, by the final letters a .. d.
constexpr PcKey kRxvtArrows[] = {PcKey::kUp, PcKey::kDown, PcKey::kRight, PcKey::kLeft};

// A byte below 0x80 typed without Alt: terminals send DEL (or BS) for the
// Backspace key, which the BIOS gives as 8; NUL (Ctrl+Space) has no PC code.
InputEvent PlainAscii(uint8_t c) {
  if (c == 0x7F) return CharKey(0x08);
  if (c == 0x00) return Ignored();
  return CharKey(c);
}

// Alt + a byte below 0x80, as an Esc prefix sends it.
InputEvent AltAscii(uint8_t c) {
  if (uint8_t scan = AltCharScanCode(c); scan != 0) return ExtendedKey(scan);
  return PlainAscii(c);  // the PC had no Alt code: the key alone
}

// Modifier bits from xterm's parameter (1 + bits), 0 when absent.
int ModifierBits(const std::vector<int>& params, size_t index) {
  if (index >= params.size() || params[index] < 1) return 0;
  return params[index] - 1;
}

// What follows ESC [ : its private marker, numeric parameters, final byte.
struct Csi {
  char marker = 0;  // '?', '>', '=' or '<', else 0
  std::vector<int> params;
  bool has_intermediate = false;
  uint8_t final = 0;
  size_t length = 0;  // bytes from the ESC to the final byte included
};

enum class ScanResult { kComplete, kIncomplete, kMalformed };

// Reads a control sequence whose parameters start at bytes[start].
ScanResult ScanCsi(std::string_view bytes, size_t start, Csi& csi) {
  size_t i = start;
  if (i < bytes.size() && bytes[i] >= 0x3C && bytes[i] <= 0x3F) csi.marker = bytes[i++];
  int value = -1;
  for (; i < bytes.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (i >= kMaxSequence) return ScanResult::kMalformed;
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 99999) value = 99999;
    } else if (c == ';' || c == ':') {
      csi.params.push_back(value < 0 ? 0 : value);
      value = -1;
    } else if (c >= 0x20 && c <= 0x2F) {
      csi.has_intermediate = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      if (value >= 0 || !csi.params.empty()) csi.params.push_back(value < 0 ? 0 : value);
      csi.final = c;
      csi.length = i + 1;
      return ScanResult::kComplete;
    } else {
      csi.length = i;  // a control byte or ESC inside: the sequence was cut
      return ScanResult::kMalformed;
    }
  }
  return ScanResult::kIncomplete;
}

int Param(const Csi& csi, size_t index, int absent) {
  return index < csi.params.size() ? csi.params[index] : absent;
}

// ESC [ n ~ (and rxvt's $ ^ @ finals, which carry Shift / Ctrl).
InputEvent TildeKey(const Csi& csi) {
  int modifiers = ModifierBits(csi.params, 1);
  if (csi.final == '$') modifiers |= kModShift;
  if (csi.final == '^') modifiers |= kModCtrl;
  if (csi.final == '@') modifiers |= kModShift | kModCtrl;
  const int n = Param(csi, 0, 0);
  for (const TildeCode& code : kTildeCodes)
    if (code.n == n) return Named(code.key, modifiers | code.modifiers);
  if (n == 27 && csi.params.size() >= 3) {
    // xterm's modifyOtherKeys: ESC [ 27 ; modifiers ; code ~
    int code = csi.params[2];
    if (code < 0x80) {
      bool alt = ModifierBits(csi.params, 1) & (kModAlt | kModMeta);
      return alt ? AltAscii(static_cast<uint8_t>(code)) : PlainAscii(static_cast<uint8_t>(code));
    }
  }
  return Ignored();  // bracketed paste marks, unknown keys
}

// A key named by a letter after ESC [ or ESC O (arrows, Home, End, F1..F4).
bool LetterKey(uint8_t final, int modifiers, InputEvent& event) {
  for (const LetterCode& code : kLetterCodes) {
    if (code.final == final) {
      event = Named(code.key, modifiers);
      return true;
    }
  }
  return false;
}

InputEvent MouseEvent(int button_bits, int column, int row, bool release_final) {
  InputEvent e;
  if (button_bits & 64) return Ignored();  // the wheel has no PC meaning
  e.kind = InputEvent::Kind::kMouse;
  e.column = column;
  e.row = row;
  int button = button_bits & 3;
  e.button = button == 3 ? -1 : button;
  if (release_final || (button == 3 && !(button_bits & 32)))
    e.action = MouseAction::kRelease;
  else if (button_bits & 32)
    e.action = MouseAction::kMotion;
  else
    e.action = MouseAction::kPress;
  return e;
}

InputEvent FromCsi(const Csi& csi) {
  if (csi.has_intermediate) return Ignored();
  if (csi.marker == '<') {
    if (csi.final != 'M' && csi.final != 'm') return Ignored();
    return MouseEvent(Param(csi, 0, 0), Param(csi, 1, 1), Param(csi, 2, 1), csi.final == 'm');
  }
  if (csi.marker == '?' && csi.final == 'c') {
    InputEvent e;
    e.kind = InputEvent::Kind::kDeviceAttributes;
    for (size_t k = 1; k < csi.params.size(); ++k)
      if (csi.params[k] == 4) e.sixel = true;
    return e;
  }
  if (csi.marker != 0) return Ignored();
  if (csi.final == 't' && Param(csi, 0, 0) == 6 && csi.params.size() >= 3) {
    InputEvent e;
    e.kind = InputEvent::Kind::kCellSize;
    e.height_px = csi.params[1];
    e.width_px = csi.params[2];
    return e;
  }
  if (csi.final == '~' || csi.final == '$' || csi.final == '^' || csi.final == '@')
    return TildeKey(csi);
  if (csi.final == 'Z') return ExtendedKey(scan::kShiftTab);  // whatever else is held
  if (csi.final >= 'a' && csi.final <= 'd')                   // rxvt: Shift + arrow
    return Named(kRxvtArrows[csi.final - 'a'], kModShift);
  if (csi.final == 'u' && !csi.params.empty() && csi.params[0] < 0x80) {
    // The "fixterms" form of a key with modifiers: ESC [ code ; modifiers u
    uint8_t code = static_cast<uint8_t>(csi.params[0]);
    return (ModifierBits(csi.params, 1) & (kModAlt | kModMeta)) ? AltAscii(code) : PlainAscii(code);
  }
  InputEvent event;
  // xterm puts the modifiers second: ESC [ 1 ; 3 S is Alt+F4.
  if (LetterKey(csi.final, ModifierBits(csi.params, 1), event)) return event;
  return Ignored();
}

// ESC O x: SS3 keys (application cursor keys, F1..F4, keypad).
DecodeStatus DecodeSs3(std::string_view bytes, size_t start, bool no_more_coming, InputEvent& event,
                       size_t& consumed) {
  size_t i = start;
  int modifiers = 0;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i < start + 3) {
    modifiers = modifiers * 10 + (bytes[i] - '0');
    ++i;
  }
  if (i >= bytes.size()) {
    if (!no_more_coming) return DecodeStatus::kNeedMore;
    event = AltAscii('O');  // Alt+Shift+O alone
    consumed = start;
    return DecodeStatus::kEvent;
  }
  uint8_t final = static_cast<uint8_t>(bytes[i]);
  consumed = i + 1;
  int bits = modifiers > 0 ? modifiers - 1 : 0;
  if (LetterKey(final, bits, event)) return DecodeStatus::kEvent;
  static constexpr std::string_view kKeypad = "pqrstuvwxy";  // keypad 0..9
  if (final == 'M') {
    event = CharKey('\r');
  } else if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl + arrow
    event = Named(kRxvtArrows[final - 'a'], kModCtrl);
  } else if (size_t k = kKeypad.find(static_cast<char>(final)); k != std::string_view::npos) {
    event = CharKey(static_cast<uint8_t>('0' + k));
  } else if (final == 'j' || final == 'k' || final == 'm' || final == 'n' || final == 'o' ||
             final == 'X') {
    static constexpr std::string_view kFrom = "jkmnoX", kTo = "*+-./=";
    event = CharKey(static_cast<uint8_t>(kTo[kFrom.find(static_cast<char>(final))]));
  } else {
    event = Ignored();
  }
  return DecodeStatus::kEvent;
}

// A sequence after ESC [ (at bytes[start]) or ESC O, with `alt` when a second
// ESC came before it (rxvt's and the console's Alt + key).
DecodeStatus DecodeIntroduced(std::string_view bytes, size_t esc_at, bool no_more_coming,
                              InputEvent& event, size_t& consumed) {
  size_t start = esc_at + 2;
  if (bytes[esc_at + 1] == 'O') return DecodeSs3(bytes, start, no_more_coming, event, consumed);
  // ESC [ [ A..E: the Linux console's F1..F5.
  if (start < bytes.size() && bytes[start] == '[') {
    if (start + 1 >= bytes.size()) {
      if (!no_more_coming) return DecodeStatus::kNeedMore;
      event = Ignored();
      consumed = bytes.size();
      return DecodeStatus::kEvent;
    }
    uint8_t c = static_cast<uint8_t>(bytes[start + 1]);
    consumed = start + 2;
    event = (c >= 'A' && c <= 'E')
                ? Named(static_cast<PcKey>(static_cast<int>(PcKey::kF1) + c - 'A'), 0)
                : Ignored();
    return DecodeStatus::kEvent;
  }
  // ESC [ M b x y: the X10 mouse report, three raw bytes offset by 32.
  if (start < bytes.size() && bytes[start] == 'M') {
    if (start + 4 > bytes.size()) {
      if (!no_more_coming) return DecodeStatus::kNeedMore;
      event = Ignored();
      consumed = bytes.size();
      return DecodeStatus::kEvent;
    }
    auto raw = [&](size_t k) { return static_cast<uint8_t>(bytes[start + k]) - 32; };
    event = MouseEvent(raw(1), raw(2), raw(3), false);
    consumed = start + 4;
    return DecodeStatus::kEvent;
  }
  Csi csi;
  switch (ScanCsi(bytes, start, csi)) {
    case ScanResult::kComplete:
      event = FromCsi(csi);
      consumed = csi.length;
      return DecodeStatus::kEvent;
    case ScanResult::kIncomplete:
      if (!no_more_coming) return DecodeStatus::kNeedMore;
      [[fallthrough]];
    case ScanResult::kMalformed:
      // Not a sequence after all: drop what was read of it.
      event = Ignored();
      consumed = std::max(csi.length, start);
      if (csi.length == 0) consumed = std::min(bytes.size(), kMaxSequence);
      return DecodeStatus::kEvent;
  }
  return DecodeStatus::kNeedMore;
}

DecodeStatus DecodeEscape(std::string_view bytes, bool no_more_coming, InputEvent& event,
                          size_t& consumed) {
  if (bytes.size() == 1) {
    if (!no_more_coming) return DecodeStatus::kNeedMore;
    event = CharKey(kEsc);
    consumed = 1;
    return DecodeStatus::kEvent;
  }
  uint8_t second = static_cast<uint8_t>(bytes[1]);
  if (second == '[' || second == 'O') {
    if (bytes.size() == 2) {
      if (!no_more_coming) return DecodeStatus::kNeedMore;
      event = AltAscii(second);  // Alt+[ or Alt+Shift+O, nothing after it
      consumed = 2;
      return DecodeStatus::kEvent;
    }
    return DecodeIntroduced(bytes, 0, no_more_coming, event, consumed);
  }
  if (second == kEsc) {
    // ESC ESC [ ... : Alt with a key that sends a sequence; else two Esc.
    if (bytes.size() == 2) {
      if (!no_more_coming) return DecodeStatus::kNeedMore;
    } else if ((bytes[2] == '[' || bytes[2] == 'O') && bytes.size() > 3) {
      DecodeStatus status = DecodeIntroduced(bytes, 1, no_more_coming, event, consumed);
      if (status == DecodeStatus::kNeedMore) return status;
      if (event.kind == InputEvent::Kind::kKey && event.extended) {
        // The same key with Alt: look the scan code up again.
        for (int k = 0; k <= static_cast<int>(kLastExtendedPcKey); ++k) {
          const PcKey key = static_cast<PcKey>(k);
          for (int m : {0, kModShift, kModCtrl})
            if (ExtendedScanCode(key, m) == event.code) {
              event.code = ExtendedScanCode(key, m | kModAlt);
              return DecodeStatus::kEvent;
            }
        }
      }
      return DecodeStatus::kEvent;
    } else if (bytes[2] == '[' || bytes[2] == 'O') {
      if (!no_more_coming) return DecodeStatus::kNeedMore;
    }
    event = CharKey(kEsc);
    consumed = 1;
    return DecodeStatus::kEvent;
  }
  if (second < 0x80) {
    event = AltAscii(second);
    consumed = 2;
    return DecodeStatus::kEvent;
  }
  // Esc then a non-ASCII character: two keys.
  event = CharKey(kEsc);
  consumed = 1;
  return DecodeStatus::kEvent;
}

// A UTF-8 character, given as its CP437 byte (dropped when CP437 lacks it).
DecodeStatus DecodeUtf8Char(std::string_view bytes, bool no_more_coming, InputEvent& event,
                            size_t& consumed) {
  uint8_t lead = static_cast<uint8_t>(bytes[0]);
  size_t length = (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
  for (size_t k = 1; k < length; ++k) {
    if (k >= bytes.size()) {
      if (!no_more_coming) return DecodeStatus::kNeedMore;
      length = k;
      break;
    }
    if ((static_cast<uint8_t>(bytes[k]) & 0xC0) != 0x80) {
      length = k;
      break;
    }
  }
  size_t i = 0;
  char32_t cp = DecodeUtf8(bytes.substr(0, length), i);
  consumed = length;
  int cp437 = cp >= 0x80 && cp != U'\uFFFD' ? UnicodeToCp437(cp) : -1;
  event = cp437 > 0 ? CharKey(static_cast<uint8_t>(cp437)) : Ignored();
  return DecodeStatus::kEvent;
}

}  // namespace

DecodeStatus DecodeInput(std::string_view bytes, bool no_more_coming, InputEvent& event,
                         size_t& consumed) {
  consumed = 0;
  if (bytes.empty()) return DecodeStatus::kNeedMore;
  uint8_t first = static_cast<uint8_t>(bytes[0]);
  if (first == kEsc) return DecodeEscape(bytes, no_more_coming, event, consumed);
  if (first < 0x80) {
    event = PlainAscii(first);
    consumed = 1;
    return DecodeStatus::kEvent;
  }
  return DecodeUtf8Char(bytes, no_more_coming, event, consumed);
}

bool InputDecoder::Next(InputEvent& event, bool no_more_coming) {
  if (pending_.empty()) return false;
  size_t consumed = 0;
  if (DecodeInput(pending_, no_more_coming, event, consumed) == DecodeStatus::kNeedMore)
    return false;
  if (consumed == 0) consumed = 1;  // never stall on a byte
  pending_.erase(0, consumed);
  return true;
}

std::vector<uint8_t> DecodeKeysForTest(std::string_view bytes) {
  InputDecoder decoder;
  decoder.Feed(bytes);
  std::vector<uint8_t> keys;
  InputEvent event;
  while (decoder.Next(event, true)) {
    if (event.kind != InputEvent::Kind::kKey) continue;
    if (event.extended) keys.push_back(0);
    keys.push_back(event.code);
  }
  return keys;
}

}  // namespace korvelan::term
