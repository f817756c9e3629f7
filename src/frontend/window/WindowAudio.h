#pragma once
// The speaker on SDL audio: a square wave (SquareWave.h) played by an
// audio device of its own. Without a sound device the program runs in
// silence, without the sound library's complaints on standard error; the
// first tone the program plays then says once, in French, that sound is off
// (on standard error, and the front-end shows it in the window's title).

#include <SDL.h>

#include <memory>

#include "frontend/window/SquareWave.h"

namespace korvelan::window {

class WindowAudio {
 public:
  static constexpr int kSampleRate = 44100;
  // The beep of the BEL character: the PC BIOS's tone, kept short.
  static constexpr int kBellHz = 896;
  static constexpr int kBellMs = 150;

  WindowAudio() = default;
  ~WindowAudio() { Close(); }
  WindowAudio(const WindowAudio&) = delete;
  WindowAudio& operator=(const WindowAudio&) = delete;

  // Opens the default output device; false (and silence) when there is none.
  bool Open();
  void Close();
  bool IsOpen() const { return device_ != 0; }

  void Tone(int hz);
  void Bell();
  // True once, after the first tone that found no sound device.
  bool TakeSilenceNotice();

  static constexpr const char* kSilenceNotice =
      "le son est coupé, aucune sortie audio n'est disponible";

 private:
  static void Callback(void* userdata, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
  std::unique_ptr<SquareWave> wave_;
  bool said_silent_ = false;
  bool silence_to_tell_ = false;
};

}  // namespace korvelan::window
