#include "frontend/window/WindowAudio.h"

#include <dlfcn.h>

#include <cstdio>

namespace korvelan::window {

namespace {

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// SDL loads the ALSA library by itself and ALSA prints each failure of its
// configuration on standard error ("ALSA lib ... Unknown PCM default", eight
// lines on a machine without a sound card). The library is loaded here
// first, to give it a handler that says nothing: SDL then finds it loaded.
void QuietenAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(&IgnoreAlsaError);
  // Left loaded: the handler must stay for as long as SDL uses the library.
}

}  // namespace

bool WindowAudio::Open() {
  if (device_ != 0) return true;
  if (!initialised_) {
    QuietenAlsa();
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
  if (device_ == 0) {
    // No device took the wave: the tones are silent, and the first one says so.
    wave_.reset();
    return false;
  }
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
  if (wave_) {
    wave_->SetTone(hz);
  } else if (hz > 0 && !said_silent_) {
    said_silent_ = true;
    silence_to_tell_ = true;
    std::fprintf(stderr, "KORVELAN : %s.\n", kSilenceNotice);
  }
}

bool WindowAudio::TakeSilenceNotice() {
  bool tell = silence_to_tell_;
  silence_to_tell_ = false;
  return tell;
}

void WindowAudio::Bell() {
  if (wave_) wave_->Beep(kBellHz, kBellMs);
}

}  // namespace korvelan::window
