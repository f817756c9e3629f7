/*
 * Queues key bytes between the front-ends that push them and the program that reads them, polling
 * the machine only while the queue is empty.
 */
#include "platform/Keyboard.h"

#include "platform/Machine.h"

namespace korvelan {

bool Keyboard::KeyPressed() {
  if (!buffer_.empty()) return true;
  machine_.Poll();
  return !buffer_.empty();
}

uint8_t Keyboard::ReadKey() {
  while (buffer_.empty()) machine_.Poll();
  uint8_t b = buffer_.front();
  buffer_.pop_front();
  return b;
}

void Keyboard::PushChar(uint8_t ch) {
  if (buffer_.size() + 1 > kCapacity) return;
  buffer_.push_back(ch);
  machine_.NoteInput();
}

void Keyboard::PushExtended(uint8_t scan_code) {
  if (buffer_.size() + 2 > kCapacity) return;
  buffer_.push_back(0);
  buffer_.push_back(scan_code);
  machine_.NoteInput();
}

void Keyboard::FeedFrom(std::deque<uint8_t>& pending) {
  while (!pending.empty()) {
    if (pending.front() == 0) {
      // A 0 whose scan code has not arrived stays in pending, as does a pair when 63 bytes already
      // wait; popping the 0 first would lose it.
      if (pending.size() < 2 || buffer_.size() + 2 > kCapacity) return;
      pending.pop_front();
      PushExtended(pending.front());
    } else {
      if (buffer_.size() + 1 > kCapacity) return;
      PushChar(pending.front());
    }
    pending.pop_front();
  }
}

}  // namespace korvelan
