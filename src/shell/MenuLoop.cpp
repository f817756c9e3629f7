#include "shell/MenuLoop.h"

#include <cstdlib>

#include "platform/Machine.h"
#include "shell/Dispatch.h"
#include "shell/Menu.h"
#include "shell/MenuModel.h"
#include "state/AppState.h"
#include "ui/Feedback.h"
#include "ui/Input.h"
#include "ui/ShadowScreen.h"

namespace korvelan {

namespace {

constexpr int kRightClickPause_ms = 1000;
constexpr int kEsc = rawkey::kEsc;
constexpr int kEnter = rawkey::kEnter;
constexpr int kIdle = 32;  // a key code that does nothing in a menu

// Bar titles answer a click on rows 1 and 2, in slots of 15 columns.
constexpr int kTitleSlotWidth = 15;
constexpr int kLastTitleColumn = 75;

// The ▲ software cursor: the cell under the mouse shows 0x1E, white on black.
constexpr uint16_t kMouseScreenMask = 0x0000;
constexpr uint16_t kMouseCursorMask = 0x0F1E;

int ParentMenu(int m) {
  return TheMenuBar()[m].ParentCode / 100;
}

// A left click: a bar title, or an item of the open menu or of one of its
// parents (the menus in between are closed). 0 when the click hit nothing.
int LeftClickResult(int m, int column, int row) {
  MenuRunState& run = MenuRun();
  const MenuBar& bar = TheMenuBar();
  int r = 0;
  if ((row == 1 || row == 2) && column <= kLastTitleColumn) {
    const int slot = column / kTitleSlotWidth + 1;
    if (slot <= kBarMenuCount) {
      r = m == 0 ? slot : -slot;
      run.OpenDepth = 0;
    }
  }
  for (int v = m; v > 0 && r != menu_result::kChoose; v = ParentMenu(v)) {
    const MenuDef& menu = bar[v];
    const bool on_item = row >= menu.TopRow + 1 && row <= menu.TopRow + menu.ItemCount &&
                         column >= menu.LeftColumn + 1 &&
                         column <= menu.LeftColumn + menu.TextWidth + 1;
    if (!on_item) continue;
    for (int u = m; u != v && u > 0; u = ParentMenu(u)) CloseMenu(u);
    run.CurrentMenuCode = static_cast<int16_t>(v * 100 + (row - menu.TopRow));
    r = menu_result::kChoose;
  }
  return r;
}

// Alt+F4: every open menu is closed and "FIN DE KORVELAN" is chosen.
int QuitFromMenu(int m) {
  MenuRunState& run = MenuRun();
  if (m > 0) {
    int code = CloseMenu(m);
    while (code != 0) code = CloseMenu(code / 100);
  }
  run.CurrentMenuCode = 109;
  return menu_result::kChoose;
}

}  // namespace

MenuRunState& MenuRun() {
  static MenuRunState state;
  return state;
}

void SetUpMenuMouse() {
  LimitMouse(1, 1, 80, 25);
  if (App().MousePresent) mouse().SetTextCursor(kMouseScreenMask, kMouseCursorMask);
  MoveMouse(5, 5);
  ShowMouseCursor(true);
  crt().GotoXY(1, 1);
}

int WaitMenuEvent(int m) {
  MenuRunState& run = MenuRun();
  ShowMouseCursor(true);
  int r = 0;
  while (r == 0) {
    int column = 0, row = 0;
    bool left = false, right = false;
    ReadMouse(column, row, left, right);
    if (left && !right) {
      r = LeftClickResult(m, column, row);
      // One click is one choice even when the command it runs returns
      // before the button is released.
      if (r != 0) WaitForButtonsUp();
    } else if (right && !left) {
      timer().Delay(kRightClickPause_ms);
      r = menu_result::kClose;
    } else if (left && right) {
      r = kEsc;
    }
    if (keyboard().KeyPressed()) {
      // Two plain keys waiting at once make one code that no menu knows.
      r = ReadRawKey(RawKeyRead::kJoinWaitingByte);
      if (m == 0 && r != kEsc && r != rawkey::kAltF4) r = run.CurrentBarMenu;
      if (r == rawkey::kAltF4) r = QuitFromMenu(m);
    }
    crt().GotoXY(1, 25);
  }
  ShowMouseCursor(false);
  return r;
}

int RunMenu(int m, int item, bool interactive) {
  MenuRunState& run = MenuRun();
  const MenuBar& bar = TheMenuBar();
  MenuCells& cells = MenuBuffer();
  if (bar[m].ParentCode == 0) {
    ComposeBase(cells, bar, App());
    HighlightTitle(cells, m);
    // The open bar menu is the one Esc and the right button close.
    run.CurrentBarMenu = m;
  }
  int row = bar[m].TopRow + item;
  int key = kIdle;
  for (;;) {
    const MenuDef& menu = bar[m];
    DrawMenu(cells, menu);
    if (key == rawkey::kDown && ++row > menu.TopRow + menu.ItemCount) row = menu.TopRow + 1;
    if (key == rawkey::kUp && --row < menu.TopRow + 1) row = menu.TopRow + menu.ItemCount;
    HighlightItem(cells, menu, row);
    if (key == menu_result::kChoose) return menu_result::kChoose;
    if (!interactive) return menu_result::kDrawnOnly;
    ShowMenuBuffer();
    key = WaitMenuEvent(m);
    if (key == menu_result::kChoose) {
      m = run.CurrentMenuCode / 100;
      row = bar[m].TopRow + run.CurrentMenuCode % 100;
    }
    if (key == menu_result::kClose) return menu_result::kClose;
    run.CurrentMenuCode = static_cast<int16_t>(m * 100 + (row - bar[m].TopRow));
    // Inside a submenu Left and Right lead nowhere.
    if (run.OpenDepth > 0 && (key == rawkey::kRight || key == rawkey::kLeft)) key = kIdle;
    if (key == rawkey::kRight || key == rawkey::kLeft || key == kEsc || key == kEnter || key <= 0)
      break;
  }
  run.CurrentBarMenu = m;
  if (key < 0) return -key;
  if (key == rawkey::kLeft) return m == 1 ? kBarMenuCount : m - 1;
  if (key == rawkey::kRight) return m == kBarMenuCount ? 1 : m + 1;
  if (key == kEnter) return menu_result::kChoose;
  return menu_result::kClose;
}

int CloseMenu(int m) {
  MenuRunState& run = MenuRun();
  if (run.OpenDepth > 0) {
    for (int i = 0; i < run.OpenDepth; ++i) {
      const int code = run.ParentStack[i];
      RunMenu(code / 100, code % 100, false);
      run.CurrentBarMenu = code / 100;
    }
    --run.OpenDepth;
    run.CurrentMenuCode = run.ParentStack[run.OpenDepth];
    return run.CurrentMenuCode;
  }
  ComposeBase(MenuBuffer(), TheMenuBar(), App());
  ShowMenuBuffer();
  run.CurrentBarMenu = m;
  run.CurrentMenuCode = 0;
  return 0;
}

void MainLoop() {
  MenuRunState& run = MenuRun();
  run = MenuRunState{};
  crt().ClrScr();
  BuildMenuModel();
  ComposeBase(MenuBuffer(), TheMenuBar(), App());
  ShowMenuBuffer();
  SetUpMenuMouse();
  while (run.QuitCode == 0) {
    int item = 1;
    if (run.NextAction == menu_result::kChoose) {
      const int r = Dispatch();
      run.NextAction = r / 100;
      item = r % 100;
      // Back at the bar after a command: its screen gives way to the menu's.
      if (run.NextAction == 0 && run.QuitCode == 0) {
        ComposeBase(MenuBuffer(), TheMenuBar(), App());
        ShowMenuBuffer();
      }
    }
    if (run.NextAction == menu_result::kClose) {
      const int r = CloseMenu(run.CurrentBarMenu);
      run.NextAction = r / 100;
      item = r % 100;
    }
    if (run.NextAction > 0 && run.NextAction < 8 && run.QuitCode == 0)
      run.NextAction = RunMenu(run.NextAction, item, true);
    else if (run.QuitCode == 0)
      run.NextAction = WaitMenuEvent(0);
  }
  ShowMouseCursor(false);
}

}  // namespace korvelan
