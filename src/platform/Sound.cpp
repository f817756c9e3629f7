/*
 * Forwards the PC's tone, pause and clock calls to the Machine; Speaker also remembers its last
 * frequency, 0 meaning silence.
 */
#include "platform/Sound.h"

#include "platform/Machine.h"

namespace korvelan {

void Speaker::Sound(int hz) {
  hz_ = hz;
  machine_.frontend().Tone(hz);
}

void Speaker::NoSound() {
  hz_ = 0;
  machine_.frontend().Tone(0);
}

void Clock::Delay(int ms) {
  machine_.Delay(ms);
}

uint64_t Clock::NowMs() const {
  return machine_.NowMs();
}

}  // namespace korvelan
