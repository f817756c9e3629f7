#pragma once
// The menu loop as a step function: (state, event) -> (state, action). The
// state is where the menus are (open submenus, the highlighted item) and
// what the loop waits for; an event is what the loop saw (the mouse, a key,
// the end of a command); the action is what it must draw and wait for next.
// Pure: no machine, no screen; the loop (MenuLoop.cpp) reads the events and
// performs the actions.

#include <array>
#include <cstdint>
#include <vector>

#include "shell/MenuModel.h"

namespace korvelan {

inline constexpr int kMaxOpenDepth = 6;

// What the loop waits for.
enum class MenuPhase : uint8_t {
  kStarting,         // the Start event
  kAwaitingMouse,    // a look at the mouse, in a wait for a choice
  kAwaitingKey,      // a look at the keys, after the mouse of the same look
  kAwaitingCommand,  // the end of the command the choice ran
  kEnded,            // nothing: the menu is over
};

// What a wait for a choice has given so far.
struct MenuAnswer {
  enum class Kind : uint8_t {
    kNothing,  // the wait goes on
    kMenu,     // open menu `value` (a title clicked at the bar, a key there)
    kTitle,    // title `value` clicked while a menu is open
    kChosen,   // CurrentMenuCode is chosen
    kClose,    // close the open menu (the right button)
    kKey,      // the raw key `value`
  };
  Kind kind = Kind::kNothing;
  int value = 0;
  bool operator==(const MenuAnswer&) const = default;
};

struct MenuState {
  int CurrentBarMenu = 1;  // the bar menu Esc and the right button close
  int OpenDepth = 0;       // submenus opened through a parent item
  // Entry i < OpenDepth is the code of the item that opened level i + 1.
  std::array<int16_t, kMaxOpenDepth> ParentStack{};
  int16_t CurrentMenuCode = 0;  // the highlighted or chosen item
  int16_t QuitCode = 0;         // 109 once "FIN DE KORVELAN" has run
  MenuPhase Phase = MenuPhase::kStarting;
  int WaitingIn = 0;  // the menu the wait is in (0: the bar)
  int Row = 0;        // the screen row of its highlighted item
  MenuAnswer Answer;  // what the mouse of the current look gave
  bool operator==(const MenuState&) const = default;
};

// What the dispatch of a chosen code reports once its command is over.
struct CommandOutcome {
  int16_t returns = 0;     // where the menu goes on: menu r div 100, item r mod 100
  int16_t close_menu = 0;  // the submenu to close (6, 7), or 0
  bool mouse_setup_after = false;
  bool quit = false;  // the command ended the program
  bool operator==(const CommandOutcome&) const = default;
};

struct MenuEvent {
  enum class Kind : uint8_t { kStart, kMouse, kKey, kNoKey, kCommandDone };
  Kind kind = Kind::kStart;
  bool left = false, right = false;  // kMouse: the buttons down
  int column = 0, row = 0;           // kMouse: the 1-based cell under it
  int key = 0;                       // kKey: the raw key read
  CommandOutcome outcome;            // kCommandDone

  static MenuEvent Start() { return {}; }
  static MenuEvent Mouse(bool left, bool right, int column, int row) {
    return {Kind::kMouse, left, right, column, row, 0, {}};
  }
  static MenuEvent Key(int key) { return {Kind::kKey, false, false, 0, 0, key, {}}; }
  static MenuEvent NoKey() { return {Kind::kNoKey, false, false, 0, 0, 0, {}}; }
  static MenuEvent CommandDone(CommandOutcome outcome) {
    return {Kind::kCommandDone, false, false, 0, 0, 0, outcome};
  }
};

// One thing to do to the screen, the mouse or the time, in the menu cell
// buffer unless it says it shows.
struct MenuEffect {
  enum class Kind : uint8_t {
    kShowBar,               // the bare menu screen (background, status, bar), shown
    kOpenBarMenu,           // the bare menu screen with `menu`'s title highlighted
    kDrawMenu,              // `menu`'s frame and items, the item on `row` highlighted
    kShowMenuBuffer,        // the buffer onto the screen
    kWaitForButtonsUp,      // one click is one choice
    kPauseAfterRightClick,  // one second
    kParkCursor,            // the text cursor to (1, 25)
    kShowMouse,             // the mouse cursor on
    kHideMouse,             // and off
    kSetUpMouse,            // limits, ▲ cursor and its start (SetUpMenuMouse)
  };
  Kind kind;
  int menu = 0;
  int row = 0;
  bool operator==(const MenuEffect&) const = default;
};

struct MenuAction {
  enum class Next : uint8_t {
    kReadMouse,   // look at the mouse: a kMouse event
    kReadKey,     // look at the keys: kKey, or kNoKey when none is waiting
    kRunCommand,  // dispatch `code`: a kCommandDone event
    kEnd,         // the menu is over
  };
  std::vector<MenuEffect> effects;  // performed first, in this order
  Next next = Next::kEnd;
  int16_t code = 0;  // kRunCommand
  bool operator==(const MenuAction&) const = default;
};

struct MenuStepResult {
  MenuState state;
  MenuAction action;
};

// The step from `state` on `event`, for the menus of `bar`.
MenuStepResult StepMenu(const MenuState& state, const MenuEvent& event, const MenuBar& bar);

}  // namespace korvelan
