#pragma once
// The mouse driver (interrupt 33h) in the functions the program calls.
// Positions are in driver units: in text mode 8 units per cell (a cell's
// column c is at x = 8 * (c - 1)), in graphics mode screen pixels. The
// text-mode software cursor is drawn by the front-end as an overlay, never
// into video memory: the cell under the mouse shows
// (cell & screen mask) ^ cursor mask, as a character word (attribute << 8 | char).

#include <cstdint>

namespace korvelan {

class Machine;

struct MouseStatus {
  int x = 0;
  int y = 0;
  int buttons = 0;  // bit 0 left, bit 1 right
};

class Mouse {
 public:
  explicit Mouse(Machine& machine) : machine_(machine) {}

  // Function 0: resets the driver and answers whether a mouse is installed.
  // The cursor is hidden, centred and the limits cover the whole screen.
  bool Reset();
  void Show();                                     // function 1
  void Hide();                                     // function 2
  MouseStatus Read();                              // function 3 (polls the front-end first)
  void SetPosition(int x, int y);                  // function 4, clamped to the limits
  void SetHorizontalLimits(int min_x, int max_x);  // function 7
  void SetVerticalLimits(int min_y, int max_y);    // function 8
  void SetTextCursor(uint16_t screen_mask, uint16_t cursor_mask);  // function 10

  // For the front-ends.
  bool Installed() const { return installed_; }
  void SetInstalled(bool present) { installed_ = present; }
  bool CursorVisible() const { return visible_count_ >= 0 && installed_; }
  uint16_t ScreenMask() const { return screen_mask_; }
  uint16_t CursorMask() const { return cursor_mask_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int Buttons() const { return buttons_; }
  // A move or button change made by the user, in driver units.
  void HostMove(int x, int y);
  void HostButtons(int buttons);
  // True once the program has read the status since the last change.
  bool ObservedSinceChange() const { return observed_; }
  // The driver's coordinate space: 640 x 200 in text mode, the graphics
  // screen size in graphics mode.
  void SetScreenSpace(int width, int height);
  int SpaceWidth() const { return space_w_; }
  int SpaceHeight() const { return space_h_; }

 private:
  void Clamp();
  Machine& machine_;
  bool installed_ = false;
  int visible_count_ = -1;
  int x_ = 0, y_ = 0, buttons_ = 0;
  int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
  int space_w_ = 640, space_h_ = 200;
  uint16_t screen_mask_ = 0x77FF, cursor_mask_ = 0x7700;
  bool observed_ = true;
};

}  // namespace korvelan
