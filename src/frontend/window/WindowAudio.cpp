#include "frontend/window/WindowAudio.h"

namespace korvelan::window {

bool WindowAudio::Open() {
  if (device_ != 0) return true;
  if (!initialised_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    initialised_ = true;
  }
  wave_ = std::make_unique<SquareWave>(kSampleRate);
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms: a tone starts and stops on time
  want.callback = &WindowAudio::Callback;
  want.userdata = wave_.get();
  SDL_AudioSpec have{};
  // No change allowed: SDL converts to what the device wants.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void WindowAudio::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  wave_.reset();
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initialised_ = false;
}

void WindowAudio::Callback(void* userdata, Uint8* stream, int bytes) {
  auto* wave = static_cast<SquareWave*>(userdata);
  wave->Fill(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / sizeof(int16_t));
}

void WindowAudio::Tone(int hz) {
  if (wave_) wave_->SetTone(hz);
}

void WindowAudio::Bell() {
  if (wave_) wave_->Beep(kBellHz, kBellMs);
}

}  // namespace korvelan::window
