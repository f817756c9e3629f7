#include "frontend/window/WindowFrontend.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/Machine.h"

namespace korvelan {

namespace {

using window::DriverPoint;
using window::TextLook;

constexpr const char* kTitle = "KORVELAN";
// The window opens at the largest whole multiple of 640 x 480 that fits
// the desktop: sharp pixels, the PC's proportions.
int OpeningScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return window::OpeningScale(usable.w, usable.h, window::kGraphicsWidthPx,
                              window::kGraphicsHeightPx);
}

// The first shutdown signal received, 0 while none came.
volatile std::sig_atomic_t g_first_signal = 0;
bool g_handlers_installed = false;
bool g_hang_up_ignored = false;

extern "C" void OnShutdownSignal(int number) {
  if (g_first_signal == 0) g_first_signal = number;
}

// SDL falls back on drivers that show nothing when no display answers;
// those are for tests, and only when asked for by name.
bool InvisibleDriverNotAskedFor() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return asked == nullptr || std::strstr(asked, driver) == nullptr;
}

bool MouseRefused() {
  const char* no_mouse = std::getenv("KORVELAN_NO_MOUSE");
  return no_mouse && *no_mouse && std::strcmp(no_mouse, "0") != 0;
}

}  // namespace

void WindowFrontend::InstallShutdownHandlers() {
  g_first_signal = 0;
  std::signal(SIGINT, OnShutdownSignal);
  std::signal(SIGTERM, OnShutdownSignal);
  // A program started with nohup keeps ignoring the hang-up.
  g_hang_up_ignored = std::signal(SIGHUP, OnShutdownSignal) == SIG_IGN;
  if (g_hang_up_ignored) std::signal(SIGHUP, SIG_IGN);
  g_handlers_installed = true;
}

void WindowFrontend::RemoveShutdownHandlers() {
  if (!g_handlers_installed) return;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (!g_hang_up_ignored) std::signal(SIGHUP, SIG_DFL);
  g_handlers_installed = false;
}

bool WindowFrontend::ShutdownSignalled() {
  return g_first_signal != 0;
}

int WindowFrontend::ShutdownExitStatus() {
  return g_first_signal == 0 ? 0 : 128 + static_cast<int>(g_first_signal);
}

std::unique_ptr<WindowFrontend> WindowFrontend::Create(std::string& error_fr) {
  std::unique_ptr<WindowFrontend> frontend(new WindowFrontend());
  if (!frontend->Start(error_fr)) return nullptr;
  return frontend;
}

WindowFrontend::~WindowFrontend() {
  Shutdown();
}

bool WindowFrontend::Start(std::string& error_fr) {
  // Closing the window is a request to the program, not the end of SDL.
  // The termination signals are ours, not SDL's: SDL would turn them all
  // into one SDL_QUIT, and the exit status tells which one came.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_fr =
        std::string("impossible d'ouvrir une fenêtre : aucun écran graphique n'est accessible (") +
        SDL_GetError() + ").";
    return false;
  }
  sdl_video_ = true;
  if (InvisibleDriverNotAskedFor()) {
    error_fr =
        "impossible d'ouvrir une fenêtre : aucun écran graphique n'est accessible "
        "(variables DISPLAY et WAYLAND_DISPLAY).";
    return false;
  }
  start_ms_ = SDL_GetTicks64();
  if (!canvas_.Open(kTitle, OpeningScale(), error_fr)) return false;
  mouse_enabled_ = !MouseRefused();
  audio_.Open();
  SDL_StartTextInput();
  InstallShutdownHandlers();
  started_ = true;
  return true;
}

void WindowFrontend::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  if (started_) RemoveShutdownHandlers();
  audio_.Close();
  canvas_.Close();
  if (sdl_video_) {
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl_video_ = false;
  }
  SDL_Quit();
}

uint64_t WindowFrontend::NowMs() const {
  return SDL_GetTicks64() - start_ms_;
}

void WindowFrontend::Bell() {
  if (started_ && !shut_down_) audio_.Bell();
}

void WindowFrontend::Tone(int hz) {
  if (!started_ || shut_down_) return;
  audio_.Tone(hz);
  // Standard error is often nowhere to be seen when a window was opened:
  // the title says it too.
  if (audio_.TakeSilenceNotice())
    canvas_.SetTitle((std::string(kTitle) + " - " + window::WindowAudio::kSilenceNotice).c_str());
}

std::span<const uint32_t> WindowFrontend::Picture() const {
  return showing_graphics_ ? std::span<const uint32_t>(graphics_pixels_)
                           : std::span<const uint32_t>(text_pixels_);
}

void WindowFrontend::Pump(Machine& machine, uint64_t idle_polls) {
  if (!started_ || shut_down_) return;
  if (!mouse_announced_) {
    mouse_announced_ = true;
    if (mouse_enabled_) machine.mouse().SetInstalled(true);
  }
  PresentScreen(machine);
  CollectInput(machine, idle_polls > kIdlePollsBeforeWait ? WaitBudgetMs(kIdleWaitMs) : 0);
}

void WindowFrontend::Present(Machine& machine) {
  if (!started_ || shut_down_) return;
  PresentScreen(machine);
  // Keys typed during long work are taken now, as the PC's keyboard
  // interrupt did.
  CollectInput(machine, 0);
}

void WindowFrontend::Delay(Machine& machine, int ms) {
  if (!started_ || shut_down_) return;
  const uint64_t deadline = NowMs() + static_cast<uint64_t>(std::max(ms, 0));
  for (;;) {
    if (machine.ShutdownRequested()) return;
    const uint64_t now = NowMs();
    if (now >= deadline) return;
    PresentScreen(machine);
    const int left = static_cast<int>(std::min<uint64_t>(deadline - now, kIdleWaitMs));
    CollectInput(machine, std::max(WaitBudgetMs(left), 1));
  }
}

int WindowFrontend::WaitBudgetMs(int wanted_ms) const {
  const uint64_t now = NowMs();
  uint64_t budget = static_cast<uint64_t>(std::max(wanted_ms, 0));
  if (waiting_frame_) {
    const uint64_t due = last_show_ms_ + kFrameMs;
    budget = std::min(budget, due > now ? due - now : 0);
  }
  if (!showing_graphics_) {
    if (blink_needs_.cursor && focused_)
      budget = std::min(budget, (now / kCursorBlinkMs + 1) * kCursorBlinkMs - now);
    if (blink_needs_.characters)
      budget = std::min(budget, (now / kCharacterBlinkMs + 1) * kCharacterBlinkMs - now);
  }
  // Input still waiting for the program: look again soon.
  if (!keys_.empty() || !mouse_events_.empty()) budget = std::min<uint64_t>(budget, 1);
  return static_cast<int>(budget);
}

TextLook WindowFrontend::LookNow(Machine& machine) {
  const Mouse& mouse = machine.mouse();
  const TextScreen& text = machine.text();
  TextLook look;
  look.mouse_visible = mouse_enabled_ && mouse.CursorVisible();
  if (look.mouse_visible) {
    look.mouse_row = std::clamp(mouse.Y() / 8, 0, TextScreen::kRows - 1);
    look.mouse_column = std::clamp(mouse.X() / 8, 0, TextScreen::kColumns - 1);
    look.screen_mask = mouse.ScreenMask();
    look.cursor_mask = mouse.CursorMask();
  }
  // The phases count only while something blinks; otherwise the picture
  // does not change with time.
  if (text.Generation() != blink_checked_generation_ || !(look == blink_checked_look_)) {
    blink_needs_ = window::WhatBlinks(text, look);
    blink_checked_generation_ = text.Generation();
    blink_checked_look_ = look;
  }
  const uint64_t now = NowMs();
  if (blink_needs_.cursor && focused_) look.cursor_shown = (now / kCursorBlinkMs) % 2 == 0;
  if (blink_needs_.characters) look.blink_shown = (now / kCharacterBlinkMs) % 2 == 0;
  return look;
}

void WindowFrontend::PresentScreen(Machine& machine) {
  const Graph& graph = machine.graph();
  const TextScreen& text = machine.text();
  const bool graphics = graph.Active();
  TextLook look;
  if (graphics) {
    if (graph.Generation() != graphics_generation_) {
      graphics_generation_ = graph.Generation();
      if (graph.Framebuffer() != shown_framebuffer_) dirty_ = true;
    }
  } else {
    look = LookNow(machine);
    if (!(look == look_)) dirty_ = true;
    if (text.Generation() != text_generation_) {
      text_generation_ = text.Generation();
      const std::array<int, 4> cursor = {text.CursorRow(), text.CursorColumn(), text.CursorStart(),
                                         text.CursorEnd()};
      if (text.Memory() != shown_cells_ || cursor != shown_cursor_) dirty_ = true;
    }
  }
  if (redraw_ || !shown_once_ || graphics != showing_graphics_) dirty_ = true;
  if (dirty_) {
    const uint64_t now = NowMs();
    if (shown_once_ && now - last_show_ms_ < kFrameMs) {
      waiting_frame_ = true;
    } else {
      if (graphics) {
        shown_framebuffer_ = graph.Framebuffer();
        window::RenderGraphics(shown_framebuffer_, graphics_pixels_);
        canvas_.Show(graphics_pixels_, window::kGraphicsWidthPx, window::kGraphicsHeightPx);
      } else {
        shown_cells_ = text.Memory();
        shown_cursor_ = {text.CursorRow(), text.CursorColumn(), text.CursorStart(),
                         text.CursorEnd()};
        look_ = look;
        window::RenderText(text, look, text_pixels_);
        canvas_.Show(text_pixels_, window::kTextWidthPx, window::kTextHeightPx);
      }
      showing_graphics_ = graphics;
      shown_once_ = true;
      redraw_ = false;
      dirty_ = false;
      waiting_frame_ = false;
      last_show_ms_ = now;
      ++pictures_shown_;
    }
  }
  // While the program has a mouse, its text-mode cursor (or none, as on the
  // PC) is what the user looks at, not the host's pointer; the graphics
  // screen has no cursor of its own drawn, so there the host's pointer shows
  // where the mouse is.
  canvas_.ShowPointer(graphics || !(mouse_enabled_ && machine.mouse().Installed()));
  FollowProgramMouse(machine);
}

// The program moved the mouse (or the driver's limits stopped it): the
// host's pointer is put there too, so that the next move of the hand
// starts from where the program's cursor is, as with a PC mouse.
void WindowFrontend::FollowProgramMouse(Machine& machine) {
  const Mouse& mouse = machine.mouse();
  if (!mouse_enabled_ || !mouse.Installed() || !mouse_events_.empty()) return;
  const DriverPoint now{mouse.X(), mouse.Y()};
  if (now == host_driver_) return;
  host_driver_ = now;
  if (!canvas_.HasMouseFocus()) return;
  int x = 0, y = 0, wx = 0, wy = 0;
  window::DriverToOutput(canvas_.Area(), machine.graph().Active(), mouse.SpaceWidth(),
                         mouse.SpaceHeight(), now, x, y);
  canvas_.OutputToWindow(x, y, wx, wy);
  if (wx == host_x_ && wy == host_y_) return;
  canvas_.WarpPointer(wx, wy);
  warping_ = true;
  warp_x_ = host_x_ = wx;
  warp_y_ = host_y_ = wy;
  warp_ms_ = NowMs();
}

}  // namespace korvelan
