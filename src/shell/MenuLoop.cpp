/*
 * Drives the menu by feeding events to StepMenu and carrying out what it answers. Each turn stores
 * the new state, performs the effects in order, then obtains the next event from the mouse, the
 * keyboard or a finished command. The decisions lie in the step; this side touches the devices and
 * the screen buffer. A quit request travels through a flag into the command's outcome, and the
 * step then ends the loop.
 */
#include "shell/MenuLoop.h"

#include "platform/Machine.h"
#include "shell/Dispatch.h"
#include "shell/Menu.h"
#include "shell/MenuModel.h"
#include "shell/MenuScreen.h"
#include "state/AppState.h"
#include "ui/Input.h"
#include "ui/MenuCells.h"

namespace korvelan {

namespace {

constexpr int kRightClickPause_ms = 1000;

// The ▲ software cursor: the cell under the mouse shows 0x1E, white on black.
constexpr uint16_t kMouseScreenMask = 0x0000;
// The high byte 0x0F is the attribute and the low byte 0x1E the character; the zero screen mask
// first clears what the cell held.
constexpr uint16_t kMouseCursorMask = 0x0F1E;

// A copy kept for MenuRun; the loop works on its own local state and never reads this one back.
MenuState& LastState() {
  static MenuState state;
  return state;
}

// Set by the quit command while it runs, taken by the loop after it.
bool g_end_requested = false;

// Drawing effects change the buffer only; the screen follows at kShowBar or kShowMenuBuffer.
// Opening a bar menu therefore composes base, title and menu before anything is shown.
void Perform(const MenuEffect& effect) {
  const MenuBar& bar = TheMenuBar();
  MenuCells& cells = MenuBuffer();
  switch (effect.kind) {
    case MenuEffect::Kind::kShowBar:
      ComposeBase(cells, bar, App());
      ShowMenuBuffer();
      break;
    case MenuEffect::Kind::kOpenBarMenu:
      ComposeBase(cells, bar, App());
      HighlightTitle(cells, effect.menu);
      break;
    case MenuEffect::Kind::kDrawMenu:
      DrawMenu(cells, bar[effect.menu]);
      HighlightItem(cells, bar[effect.menu], effect.row);
      break;
    case MenuEffect::Kind::kShowMenuBuffer:
      ShowMenuBuffer();
      break;
    case MenuEffect::Kind::kWaitForButtonsUp:
      WaitForButtonsUp();
      break;
    case MenuEffect::Kind::kPauseAfterRightClick:
      timer().Delay(kRightClickPause_ms);
      break;
    case MenuEffect::Kind::kParkCursor:
      crt().GotoXY(1, 25);
      break;
    case MenuEffect::Kind::kShowMouse:
      ShowMouseCursor(true);
      break;
    case MenuEffect::Kind::kHideMouse:
      ShowMouseCursor(false);
      break;
    case MenuEffect::Kind::kSetUpMouse:
      SetUpMenuMouse();
      break;
  }
}

MenuEvent LookAtMouse() {
  int column = 0, row = 0;
  bool left = false, right = false;
  ReadMouse(column, row, left, right);
  return MenuEvent::Mouse(left, right, column, row);
}

// Two plain keys waiting at once make one code that no menu knows.
MenuEvent LookAtKeys() {
  // Returning at once when no key waits lets the loop go back to the mouse, so both are polled in
  // turn.
  if (!keyboard().KeyPressed()) return MenuEvent::NoKey();
  return MenuEvent::Key(ReadRawKey(RawKeyRead::kJoinWaitingByte));
}

// The flag is cleared first so that an earlier request cannot end the loop after this command, and
// cleared again once it has been moved into the outcome.
MenuEvent RunCommand(int16_t code) {
  g_end_requested = false;
  CommandOutcome outcome = DispatchCommand(code);
  outcome.quit = g_end_requested;
  g_end_requested = false;
  return MenuEvent::CommandDone(outcome);
}

}  // namespace

const MenuState& MenuRun() {
  return LastState();
}

void EndMenuLoop() {
  g_end_requested = true;
}

void ResetMenuRun() {
  LastState() = MenuState{};
  g_end_requested = false;
}

void SetUpMenuMouse() {
  LimitMouse(1, 1, 80, 25);
  if (App().MousePresent) mouse().SetTextCursor(kMouseScreenMask, kMouseCursorMask);
  MoveMouse(5, 5);
  ShowMouseCursor(true);
  crt().GotoXY(1, 1);
}

void MainLoop() {
  MenuState state;
  LastState() = state;
  crt().ClrScr();
  BuildMenuModel();
  MenuEvent event = MenuEvent::Start();
  for (;;) {
    const MenuStepResult step = StepMenu(state, event, TheMenuBar());
    state = step.state;
    LastState() = state;
    for (const MenuEffect& effect : step.action.effects) Perform(effect);
    switch (step.action.next) {
      case MenuAction::Next::kReadMouse:
        event = LookAtMouse();
        break;
      case MenuAction::Next::kReadKey:
        event = LookAtKeys();
        break;
      case MenuAction::Next::kRunCommand:
        event = RunCommand(step.action.code);
        break;
      case MenuAction::Next::kEnd:
        return;
    }
  }
}

}  // namespace korvelan
