/*
 * Holds the mouse state that the program reads and the front-ends change. A host move or button
 * change that differs from the stored state clears observed_ and restarts the idle count. Read
 * polls first, so it returns what that poll delivered.
 */
#include "platform/Mouse.h"

#include <algorithm>

#include "platform/Machine.h"

namespace korvelan {

bool Mouse::Reset() {
  installed_ = machine_.frontend().MousePresent();
  visible_count_ = -1;
  min_x_ = 0;
  max_x_ = space_w_ - 1;
  min_y_ = 0;
  max_y_ = space_h_ - 1;
  x_ = space_w_ / 2;
  y_ = space_h_ / 2;
  screen_mask_ = 0x77FF;
  cursor_mask_ = 0x7700;
  return installed_;
}

void Mouse::Show() {
  // The count stops at 0, so extra calls are not saved up, but hides are: two from 0 give -2 and
  // need two shows.
  if (visible_count_ < 0) ++visible_count_;
}

void Mouse::Hide() {
  --visible_count_;
}

MouseStatus Mouse::Read() {
  machine_.Poll();
  observed_ = true;
  if (!installed_) return MouseStatus{x_, y_, 0};
  return MouseStatus{x_, y_, buttons_};
}

void Mouse::Clamp() {
  // std::clamp needs low <= high; the max keeps that true when a width of 0 gives max_x_ = -1.
  x_ = std::clamp(x_, min_x_, std::max(min_x_, max_x_));
  y_ = std::clamp(y_, min_y_, std::max(min_y_, max_y_));
}

void Mouse::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
  Clamp();
}

void Mouse::SetHorizontalLimits(int min_x, int max_x) {
  min_x_ = std::min(min_x, max_x);
  max_x_ = std::max(min_x, max_x);
  Clamp();
}

void Mouse::SetVerticalLimits(int min_y, int max_y) {
  min_y_ = std::min(min_y, max_y);
  max_y_ = std::max(min_y, max_y);
  Clamp();
}

void Mouse::SetTextCursor(uint16_t screen_mask, uint16_t cursor_mask) {
  screen_mask_ = screen_mask;
  cursor_mask_ = cursor_mask;
}

void Mouse::HostMove(int x, int y) {
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  Clamp();
  observed_ = false;
  machine_.NoteInput();
}

void Mouse::HostButtons(int buttons) {
  if (buttons == buttons_) return;
  buttons_ = buttons;
  observed_ = false;
  machine_.NoteInput();
}

void Mouse::SetScreenSpace(int width, int height) {
  space_w_ = width;
  space_h_ = height;
  min_x_ = 0;
  max_x_ = width - 1;
  min_y_ = 0;
  max_y_ = height - 1;
  Clamp();
}

}  // namespace korvelan
