#pragma once
// The inside of the menu loop: its run-time state and
// the steps MainLoop is made of. Dispatch and the tests use them.

#include <array>
#include <cstdint>

#include "shell/MenuScreen.h"

namespace korvelan {

// Results of the loop's steps besides a menu number 1..7.
namespace menu_result {
inline constexpr int kChoose = 10000;  // dispatch CurrentMenuCode
inline constexpr int kClose = -10000;  // close the current menu
inline constexpr int kDrawnOnly = -2;  // RunMenu drew without waiting
inline constexpr int kStart = 32;      // the loop's first next-action
}  // namespace menu_result

inline constexpr int kMaxOpenDepth = 6;

struct MenuRunState {
  int CurrentBarMenu = 1;  // 1..7
  int OpenDepth = 0;       // submenus opened through a parent item
  // Entry i < OpenDepth is the code of the item that opened level i + 1.
  std::array<int16_t, kMaxOpenDepth> ParentStack{};
  int16_t CurrentMenuCode = 0;  // the highlighted or chosen item
  int NextAction = menu_result::kStart;
  int16_t QuitCode = 0;
};

MenuRunState& MenuRun();

// Waits for a mouse event or a key while menu m is open (0 = none) and gives
// a menu number, a negative menu number (a title clicked in a menu), 10000
// (an item chosen), -10000 (close), or a raw key code.
int WaitMenuEvent(int m);
// Runs menu m from `item`: moves the highlight, opens the neighbouring bar
// menu, and gives the next menu to open, 10000 or -10000. Not interactive,
// it only draws the menu with its item highlighted and gives -2.
int RunMenu(int m, int item, bool interactive);
// Closes the innermost open submenu (back to its parent item, whose code it
// gives) or, when none is open, the bar menu m (gives 0).
int CloseMenu(int m);
// Mouse limits, the ▲ text cursor, its start at (5, 5), and the text cursor
// at (1, 1): done when the menu starts and after every command.
void SetUpMenuMouse();

}  // namespace korvelan
