#pragma once
// The BIOS keyboard buffer. A plain key is its character code; an extended
// key (function keys, arrows, Alt+letter ...) is a 0 byte followed by its
// scan code, and both bytes are waiting at once. Reading blocks until a byte
// is there; every test and every read passes through the Machine, which lets
// the front-end deliver what the user typed.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/PcKeys.h"  // the codes the buffer holds

namespace korvelan {

class Machine;

class Keyboard {
 public:
  static constexpr size_t kCapacity = 64;  // bytes; further keys are dropped

  explicit Keyboard(Machine& machine) : machine_(machine) {}

  bool KeyPressed();  // polls the front-end, never waits
  uint8_t ReadKey();  // waits for a byte

  // Used by the front-ends.
  void PushChar(uint8_t ch);
  void PushExtended(uint8_t scan_code);
  // Moves keys a front-end queued (plain bytes, or 0 then a scan code) into
  // the buffer as far as it has room, never splitting an extended key.
  void FeedFrom(std::deque<uint8_t>& pending);
  bool Empty() const { return buffer_.empty(); }
  size_t Waiting() const { return buffer_.size(); }
  void Clear() { buffer_.clear(); }

 private:
  Machine& machine_;
  std::deque<uint8_t> buffer_;
};

}  // namespace korvelan
