#include "frontend/window/SquareWave.h"

#include <cmath>

namespace korvelan::window {

void SquareWave::Beep(int hz, int ms) {
  beep_hz_.store(hz);
  beep_samples_left_.store(static_cast<int>(static_cast<int64_t>(sample_rate_) * ms / 1000));
}

void SquareWave::Fill(int16_t* samples, size_t count) {
  int hz = Audible(tone_hz_.load());
  int beep_left = 0;
  if (hz == 0) {
    beep_left = beep_samples_left_.load();
    if (beep_left > 0) hz = Audible(beep_hz_.load());
  }
  const double step = static_cast<double>(hz) / sample_rate_;
  for (size_t i = 0; i < count; ++i) {
    if (hz == 0 || (beep_left > 0 && static_cast<int>(i) >= beep_left)) {
      samples[i] = 0;
      continue;
    }
    samples[i] = phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    phase_ += step;
    if (phase_ >= 1.0) phase_ -= std::floor(phase_);
  }
  if (beep_left > 0) {
    // The beep is used up by what was played of it; a new beep asked for
    // meanwhile is kept whole.
    int played = static_cast<int>(count) < beep_left ? static_cast<int>(count) : beep_left;
    beep_samples_left_.compare_exchange_strong(beep_left, beep_left - played);
  }
}

}  // namespace korvelan::window
