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

uint8_t AltScanCode(char letter) {
  // PC keyboard scan codes of the letter keys, A to Z.
  static constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return kLetterScan[letter - 'A'];
}

}  // namespace korvelan
