#pragma once
// frontend/window/: the front-end in a window of its own (SDL2: the 8x16
// font, the key translation, the square-wave speaker).
//
// The window front-end: the virtual PC in a window of its own, through
// SDL2. The text screen is drawn as a VGA showed it (640 x 400 pixels, an
// 8 x 16 font, 16 colours, blinking, the cursor with its shape, the mouse
// driver's text cursor), the graphics screen as 640 x 480 pixels, both
// scaled to the window in the 4:3 shape of a monitor. SDL's keys become
// BIOS keys (SdlKeys.h), the host's pointer the mouse driver's position,
// and the speaker a square wave on SDL audio.
//
// Closing the window is Alt+F4, the key that ends the program from its
// menu (which then saves its state); a second close within a few seconds,
// when the program is somewhere Alt+F4 means nothing, ends it in good order
// from wherever it is, the state saved, as a termination signal does.
// Created once by main, which calls Shutdown on every way out.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frontend/window/ScreenLayout.h"
#include "frontend/window/SdlKeys.h"
#include "frontend/window/TextRenderer.h"
#include "frontend/window/WindowAudio.h"
#include "frontend/window/WindowCanvas.h"
#include "platform/Frontend.h"
#include "platform/TextScreen.h"

namespace korvelan {

class Machine;

class WindowFrontend : public Frontend {
 public:
  // Polls in a row without input after which a poll may wait, and how long
  // at most (input ends the wait at once).
  static constexpr uint64_t kIdlePollsBeforeWait = 10;
  static constexpr int kIdleWaitMs = 40;
  // The screen is drawn again at most this often.
  static constexpr uint64_t kFrameMs = 16;
  // Half periods of the blinking: the cursor, then the characters, as fast
  // as the VGA blinked them. The cursor stands still while another window
  // has the keyboard, as a terminal's does.
  static constexpr uint64_t kCursorBlinkMs = 133;
  static constexpr uint64_t kCharacterBlinkMs = 267;
  // A second close of the window within this time ends the program.
  static constexpr uint64_t kSecondCloseMs = 3000;

  // The front-end in a new window, or nullptr with a French message in
  // `error_fr` when no window can be opened (no display).
  static std::unique_ptr<WindowFrontend> Create(std::string& error_fr);
  ~WindowFrontend() override;
  // 128 + the first termination signal received, 0 while none came: the
  // exit status of a run ended that way.
  static int ShutdownExitStatus();

  void Pump(Machine& machine, uint64_t idle_polls) override;
  void Delay(Machine& machine, int ms) override;
  uint64_t NowMs() const override;
  void Bell() override;
  void Tone(int hz) override;
  bool MousePresent() const override { return mouse_enabled_; }
  void Present(Machine& machine) override;
  void Shutdown() override;

  // True while a change of the screen, or a redraw the window asked for, has
  // not been shown yet (the frame limit holds it back): tests wait on this,
  // not on the clock.
  bool ChangeWaiting() const { return dirty_ || redraw_; }

  // The picture last shown (text 640 x 400 or graphics 640 x 480), and the
  // window, for the tests.
  std::span<const uint32_t> Picture() const;
  bool ShowingGraphics() const { return showing_graphics_; }
  uint64_t PicturesShown() const { return pictures_shown_; }
  window::WindowCanvas& Canvas() { return canvas_; }

 private:
  // One change of the host's mouse, in window coordinates.
  struct MouseEvent {
    int x = 0;
    int y = 0;
    int buttons = 0;
    bool move = false;  // a move with the buttons as they were
  };

  WindowFrontend() = default;
  bool Start(std::string& error_fr);
  // SIGTERM, SIGHUP (the terminal that started the program went away) and
  // SIGINT end it in good order: the state saved at the next poll.
  static void InstallShutdownHandlers();
  static void RemoveShutdownHandlers();
  static bool ShutdownSignalled();

  // Screen (WindowFrontend.cpp).
  void PresentScreen(Machine& machine);
  window::TextLook LookNow(Machine& machine);
  int WaitBudgetMs(int wanted_ms) const;
  void FollowProgramMouse(Machine& machine);

  // Input (WindowInput.cpp).
  void CollectInput(Machine& machine, int wait_ms);
  void HandleEvent(Machine& machine, const SDL_Event& event);
  void HandleWindowEvent(Machine& machine, const SDL_WindowEvent& event);
  void QueueKey(window::BiosKey key);
  void QueueMouse(int x, int y, int buttons, bool move);
  void FeedKeyboard(Machine& machine);
  void FeedMouse(Machine& machine);
  void CloseRequested(Machine& machine);

  bool started_ = false;
  bool shut_down_ = false;
  bool sdl_video_ = false;
  uint64_t start_ms_ = 0;
  window::WindowCanvas canvas_;
  window::WindowAudio audio_;
  bool mouse_enabled_ = true;
  bool mouse_announced_ = false;

  // What is on the screen.
  std::vector<uint32_t> text_pixels_ =
      std::vector<uint32_t>(window::kTextWidthPx * window::kTextHeightPx);
  std::vector<uint32_t> graphics_pixels_ =
      std::vector<uint32_t>(window::kGraphicsWidthPx * window::kGraphicsHeightPx);
  bool shown_once_ = false;
  bool showing_graphics_ = false;
  bool redraw_ = true;          // resized, exposed
  bool dirty_ = true;           // a change to show
  bool waiting_frame_ = false;  // a change not shown yet (frame limit)
  // What the pictures were made of: a program that draws the same thing
  // again and again (a crosshair at rest) costs no drawing.
  uint64_t text_generation_ = ~0ull;
  uint64_t graphics_generation_ = ~0ull;
  std::array<uint8_t, TextScreen::kBytes> shown_cells_{};
  std::array<int, 4> shown_cursor_{};  // row, column, start, end
  std::vector<uint8_t> shown_framebuffer_;
  window::TextLook look_;
  window::BlinkNeeds blink_needs_;
  bool focused_ = true;  // the hardware cursor blinks only in the window in use
  uint64_t blink_checked_generation_ = ~0ull;
  window::TextLook blink_checked_look_;
  uint64_t last_show_ms_ = 0;
  uint64_t pictures_shown_ = 0;

  // Keys waiting for room in the BIOS buffer, as its bytes.
  std::deque<uint8_t> keys_;
  // The text event that follows a key already taken from SDL_KEYDOWN is
  // not typed again (Alt+F gives no "f").
  bool swallow_text_ = false;
  uint64_t swallow_since_ms_ = 0;
  // Mouse changes waiting until the program has seen the previous one.
  std::deque<MouseEvent> mouse_events_;
  int host_buttons_ = 0;
  int host_x_ = 0, host_y_ = 0;  // the pointer, window coordinates
  // The driver position the host's pointer stands for, and the wait for
  // the pointer to arrive where it was put.
  window::DriverPoint host_driver_;
  bool warping_ = false;
  int warp_x_ = 0, warp_y_ = 0;
  uint64_t warp_ms_ = 0;
  uint64_t first_close_ms_ = 0;
  bool close_pending_ = false;
};

}  // namespace korvelan
