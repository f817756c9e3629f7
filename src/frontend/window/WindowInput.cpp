// The window front-end's input: SDL events become BIOS keys and mouse
// driver changes, queued until the program can take them.

#include <cstdlib>

#include "frontend/window/WindowFrontend.h"
#include "platform/Machine.h"

namespace korvelan {

namespace {

using window::BiosKey;

constexpr size_t kMaxQueuedKeys = 4096;
constexpr size_t kMaxQueuedMouse = 256;
// A text event this long after the key it belongs to is a new character.
constexpr uint64_t kSwallowWindowMs = 50;
// After the pointer was put somewhere, moves reported from before are
// stale; they are dropped until the pointer is seen there, or this long.
constexpr uint64_t kWarpSettleMs = 100;
constexpr int kWarpSlackPx = 2;

int ButtonBit(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    default:  // the PC's mouse had two buttons
      return 0;
  }
}

}  // namespace

void WindowFrontend::CollectInput(Machine& machine, int wait_ms) {
  if (ShutdownSignalled()) machine.RequestShutdown();
  SDL_Event event;
  bool got = wait_ms > 0 ? SDL_WaitEventTimeout(&event, wait_ms) != 0 : SDL_PollEvent(&event) != 0;
  while (got) {
    HandleEvent(machine, event);
    got = SDL_PollEvent(&event) != 0;
  }
  FeedKeyboard(machine);
  FeedMouse(machine);
}

void WindowFrontend::HandleEvent(Machine& machine, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // SDL's own end request (its signal handlers are off: see Start).
      machine.RequestShutdown();
      break;
    case SDL_KEYDOWN: {
      const BiosKey key = window::BiosKeyOfKeyDown(event.key.keysym.sym, event.key.keysym.mod);
      QueueKey(key);
      swallow_text_ = key.kind != BiosKey::Kind::kNone;
      swallow_since_ms_ = NowMs();
      break;
    }
    case SDL_TEXTINPUT:
      if (swallow_text_ && NowMs() - swallow_since_ms_ <= kSwallowWindowMs) {
        swallow_text_ = false;
        break;
      }
      swallow_text_ = false;
      for (char c : window::TextInputToCp437(event.text.text))
        QueueKey({BiosKey::Kind::kChar, static_cast<uint8_t>(c)});
      break;
    case SDL_MOUSEMOTION:
      if (warping_) {
        const bool arrived = std::abs(event.motion.x - warp_x_) <= kWarpSlackPx &&
                             std::abs(event.motion.y - warp_y_) <= kWarpSlackPx;
        if (!arrived && NowMs() - warp_ms_ < kWarpSettleMs) break;
        warping_ = false;
      }
      QueueMouse(event.motion.x, event.motion.y, host_buttons_, true);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = ButtonBit(event.button.button);
      if (bit == 0) break;
      if (event.type == SDL_MOUSEBUTTONDOWN)
        host_buttons_ |= bit;
      else
        host_buttons_ &= ~bit;
      // While the pointer is on its way to where it was put, the click is
      // where it was put.
      if (warping_)
        QueueMouse(warp_x_, warp_y_, host_buttons_, false);
      else
        QueueMouse(event.button.x, event.button.y, host_buttons_, false);
      break;
    }
    case SDL_WINDOWEVENT:
      HandleWindowEvent(machine, event.window);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      canvas_.ResetTextures();
      redraw_ = true;
      break;
    default:
      break;
  }
}

void WindowFrontend::HandleWindowEvent(Machine& machine, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      canvas_.UpdateLayout();
      redraw_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      redraw_ = true;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      CloseRequested(machine);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      // A release outside the window never comes back: the buttons are up.
      swallow_text_ = false;
      if (host_buttons_ != 0) {
        host_buttons_ = 0;
        QueueMouse(host_x_, host_y_, 0, false);
      }
      break;
    default:
      break;
  }
}

void WindowFrontend::CloseRequested(Machine& machine) {
  const uint64_t now = NowMs();
  if (close_pending_ && now - first_close_ms_ < kSecondCloseMs) {
    machine.RequestShutdown();
    return;
  }
  close_pending_ = true;
  first_close_ms_ = now;
  QueueKey({BiosKey::Kind::kExtended, scan::kAltF4});
}

void WindowFrontend::QueueKey(BiosKey key) {
  if (key.kind == BiosKey::Kind::kNone) return;
  if (keys_.size() + 2 > kMaxQueuedKeys) return;  // a flood: dropped, as the PC beeped
  if (key.kind == BiosKey::Kind::kExtended) keys_.push_back(0);
  keys_.push_back(key.code);
}

void WindowFrontend::QueueMouse(int x, int y, int buttons, bool move) {
  host_x_ = x;
  host_y_ = y;
  // Moves in a row fold into one: only the last place counts.
  if (move && !mouse_events_.empty() && mouse_events_.back().move &&
      mouse_events_.back().buttons == buttons) {
    mouse_events_.back().x = x;
    mouse_events_.back().y = y;
    return;
  }
  if (mouse_events_.size() >= kMaxQueuedMouse) mouse_events_.pop_front();
  mouse_events_.push_back({x, y, buttons, move});
}

void WindowFrontend::FeedKeyboard(Machine& machine) {
  machine.keyboard().FeedFrom(keys_);
}

void WindowFrontend::FeedMouse(Machine& machine) {
  Mouse& mouse = machine.mouse();
  while (!mouse_events_.empty()) {
    const MouseEvent& event = mouse_events_.front();
    // A press and its release in one go: the program sees the press before
    // the release is given.
    const bool changes_buttons = event.buttons != mouse.Buttons();
    if (changes_buttons && !mouse.ObservedSinceChange()) return;
    int x = 0, y = 0;
    canvas_.WindowToOutput(event.x, event.y, x, y);
    const window::DriverPoint p = window::OutputToDriver(
        canvas_.Area(), machine.graph().Active(), mouse.SpaceWidth(), mouse.SpaceHeight(), x, y);
    mouse.HostMove(p.x, p.y);
    mouse.HostButtons(event.buttons);
    host_driver_ = p;
    mouse_events_.pop_front();
    // The program sees where a button went down or up before the pointer
    // moves on (a drag's first corner is where it was pressed).
    if (changes_buttons) return;
  }
}

}  // namespace korvelan
