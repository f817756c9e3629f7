#pragma once
// The PC speaker as a square wave: the program's tone (Sound / NoSound)
// and the short beep of the BEL character, generated as 16-bit mono
// samples. The program's thread sets the tone; SDL's audio thread calls
// Fill, so the settings are atomics and Fill keeps the phase across calls
// (a tone that goes on does not click at every buffer).

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace korvelan::window {

class SquareWave {
 public:
  static constexpr int16_t kAmplitude = 6000;  // a fifth of full scale: a speaker, not a siren

  explicit SquareWave(int sample_rate) : sample_rate_(sample_rate > 0 ? sample_rate : 1) {}

  int SampleRate() const { return sample_rate_; }
  // The program's tone in Hz; 0 (or a frequency the rate cannot carry) is
  // silence.
  void SetTone(int hz) { tone_hz_.store(hz); }
  int Tone() const { return tone_hz_.load(); }
  // A beep of `hz` for `ms`, heard while no tone plays.
  void Beep(int hz, int ms);

  // Writes the next `count` samples.
  void Fill(int16_t* samples, size_t count);

 private:
  int Audible(int hz) const { return hz > 0 && hz < sample_rate_ / 2 ? hz : 0; }

  const int sample_rate_;
  std::atomic<int> tone_hz_{0};
  std::atomic<int> beep_hz_{0};
  std::atomic<int> beep_samples_left_{0};
  double phase_ = 0.0;  // in periods, 0 <= phase < 1; audio thread only
};

}  // namespace korvelan::window
