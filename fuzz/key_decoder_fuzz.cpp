// libFuzzer target over the terminal's input decoder (keys, mouse reports,
// the terminal's answers).
//
// The input is a byte string as a terminal sends it. Properties:
// - however the bytes arrive, they decode to the same events: all at once,
//   split in two at every point, and one byte at a time (each piece decoded
//   as far as it goes before the next arrives, the end taken as final);
// - nothing is left undecoded at the end;
// - every decoded event takes at least one byte and no more than there are;
//   an event decoded before the end is known is the one decoded with it;
// - the keys are those DecodeKeysForTest gives, extended keys never have
//   code 0, a mouse button is -1..2.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "frontend/terminal/KeyDecoder.h"

using namespace korvelan::term;

namespace {

void Require(bool property) {
  if (!property) std::abort();
}

bool SameEvent(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.code == b.code && a.extended == b.extended && a.column == b.column &&
         a.row == b.row && a.action == b.action && a.button == b.button && a.sixel == b.sixel &&
         a.width_px == b.width_px && a.height_px == b.height_px;
}

bool SameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameEvent(a[i], b[i])) return false;
  return true;
}

void Drain(InputDecoder& decoder, bool no_more_coming, std::vector<InputEvent>& events) {
  InputEvent event;
  while (decoder.Next(event, no_more_coming)) events.push_back(event);
}

// The bytes fed in pieces ending at `cuts` (ascending), then the end.
std::vector<InputEvent> DecodeInPieces(std::string_view bytes, const std::vector<size_t>& cuts) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  size_t from = 0;
  for (size_t cut : cuts) {
    decoder.Feed(bytes.substr(from, cut - from));
    Drain(decoder, false, events);
    from = cut;
  }
  decoder.Feed(bytes.substr(from));
  Drain(decoder, false, events);
  Drain(decoder, true, events);
  Require(!decoder.HasPending());
  return events;
}

// Decodes the whole string event by event with DecodeInput itself.
std::vector<InputEvent> DecodeDirectly(std::string_view bytes) {
  std::vector<InputEvent> events;
  while (!bytes.empty()) {
    InputEvent final_event;
    size_t final_consumed = 0;
    Require(DecodeInput(bytes, true, final_event, final_consumed) == DecodeStatus::kEvent);
    Require(final_consumed >= 1 && final_consumed <= bytes.size());
    InputEvent early_event;
    size_t early_consumed = 0;
    if (DecodeInput(bytes, false, early_event, early_consumed) == DecodeStatus::kEvent)
      Require(early_consumed == final_consumed && SameEvent(early_event, final_event));
    Require(final_event.button >= -1 && final_event.button <= 2);
    if (final_event.kind == InputEvent::Kind::kKey && final_event.extended)
      Require(final_event.code != 0);
    events.push_back(final_event);
    bytes.remove_prefix(final_consumed);
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<InputEvent> whole = DecodeInPieces(bytes, {});
  Require(SameEvents(DecodeDirectly(bytes), whole));

  std::vector<uint8_t> keys;
  for (const InputEvent& e : whole) {
    if (e.kind != InputEvent::Kind::kKey) continue;
    if (e.extended) keys.push_back(0);
    keys.push_back(e.code);
  }
  Require(DecodeKeysForTest(bytes) == keys);

  for (size_t cut = 1; cut < size; ++cut) Require(SameEvents(DecodeInPieces(bytes, {cut}), whole));
  std::vector<size_t> every_byte;
  for (size_t cut = 1; cut < size; ++cut) every_byte.push_back(cut);
  Require(SameEvents(DecodeInPieces(bytes, every_byte), whole));
  return 0;
}
