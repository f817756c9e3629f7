// The speaker's square wave: the program's tone, the bell's beep, silence.

#include "frontend/window/SquareWave.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace korvelan::window {
namespace {

constexpr int kRate = 44100;

// Sign changes in `samples`, a square wave's two per period.
int Edges(const std::vector<int16_t>& samples) {
  int edges = 0;
  for (size_t i = 1; i < samples.size(); ++i)
    if ((samples[i] > 0) != (samples[i - 1] > 0) && samples[i] != 0 && samples[i - 1] != 0) ++edges;
  return edges;
}

bool Silent(const std::vector<int16_t>& samples, size_t from = 0) {
  for (size_t i = from; i < samples.size(); ++i)
    if (samples[i] != 0) return false;
  return true;
}

TEST(SquareWaveTest, ToneHasItsFrequency) {
  for (int hz : {440, 554, 659, 1000}) {
    SquareWave wave(kRate);
    wave.SetTone(hz);
    std::vector<int16_t> second(kRate);
    wave.Fill(second.data(), second.size());
    EXPECT_NEAR(Edges(second), 2 * hz, 2) << hz;
    for (int16_t s : second) EXPECT_EQ(std::abs(s), SquareWave::kAmplitude);
  }
}

// Buffer after buffer, the wave goes on without a jump in phase: the same
// samples as one long buffer.
TEST(SquareWaveTest, PhaseCarriesAcrossBuffers) {
  SquareWave whole(kRate), pieces(kRate);
  whole.SetTone(554);
  pieces.SetTone(554);
  std::vector<int16_t> a(4096), b(4096);
  whole.Fill(a.data(), a.size());
  for (size_t at = 0; at < b.size(); at += 512) pieces.Fill(b.data() + at, 512);
  EXPECT_EQ(a, b);
}

TEST(SquareWaveTest, SilenceAndFrequenciesOutOfReach) {
  for (int hz : {0, -5, kRate / 2, 100000}) {
    SquareWave wave(kRate);
    wave.SetTone(hz);
    std::vector<int16_t> samples(1000, 99);
    wave.Fill(samples.data(), samples.size());
    EXPECT_TRUE(Silent(samples)) << hz;
  }
}

TEST(SquareWaveTest, BeepLastsItsTimeThenSilence) {
  SquareWave wave(kRate);
  wave.Beep(896, 100);  // 4410 samples
  std::vector<int16_t> first(3000), second(3000);
  wave.Fill(first.data(), first.size());
  wave.Fill(second.data(), second.size());
  EXPECT_FALSE(Silent(first));
  for (size_t i = 0; i < 1410; ++i) EXPECT_NE(second[i], 0) << i;
  EXPECT_TRUE(Silent(second, 1410));
  std::vector<int16_t> third(1000, 99);
  wave.Fill(third.data(), third.size());
  EXPECT_TRUE(Silent(third));
}

// The program's tone covers the beep, which waits for silence.
TEST(SquareWaveTest, ToneCoversBeep) {
  SquareWave wave(kRate);
  wave.SetTone(440);
  wave.Beep(2000, 50);
  std::vector<int16_t> samples(kRate / 10);
  wave.Fill(samples.data(), samples.size());
  EXPECT_NEAR(Edges(samples), 2 * 44, 2);
  wave.SetTone(0);
  wave.Fill(samples.data(), samples.size());
  EXPECT_GT(Edges(samples), 150);  // 2000 Hz for 50 ms: about 200 edges
}

}  // namespace
}  // namespace korvelan::window
