#include "shell/MenuStep.h"

#include "ui/Keys.h"

namespace korvelan {

namespace {

using Effect = MenuEffect::Kind;
using Answer = MenuAnswer::Kind;

constexpr int kIdleKey = ' ';       // a key that does nothing in a menu
constexpr int16_t kQuitCode = 109;  // "FIN DE KORVELAN"

// Bar titles answer a click on rows 1 and 2, in slots of 15 columns.
constexpr int kTitleSlotWidth = 15;
constexpr int kLastTitleColumn = 75;

constexpr MenuAnswer Key(int key) {
  return {Answer::kKey, key};
}
constexpr MenuAnswer Open(int menu) {
  return {Answer::kMenu, menu};
}
constexpr MenuAnswer kNothing{};
constexpr MenuAnswer kChosen{Answer::kChosen, 0};
constexpr MenuAnswer kClose{Answer::kClose, 0};

bool IsKey(const MenuAnswer& a, int key) {
  return a.kind == Answer::kKey && a.value == key;
}

// One step: the state changes in place, and the action collects the effects
// on the way to the next wait.
class Stepper {
 public:
  Stepper(const MenuState& state, const MenuBar& bar) : s_(state), bar_(bar) {}

  MenuStepResult Take(const MenuEvent& event) {
    using Kind = MenuEvent::Kind;
    if (event.kind == Kind::kStart && s_.Phase == MenuPhase::kStarting) {
      Do(Effect::kShowBar);
      Do(Effect::kSetUpMouse);
      Turn(kNothing);
    } else if (event.kind == Kind::kMouse && s_.Phase == MenuPhase::kAwaitingMouse) {
      LookAtMouse(event);
    } else if ((event.kind == Kind::kKey || event.kind == Kind::kNoKey) &&
               s_.Phase == MenuPhase::kAwaitingKey) {
      LookAtKey(event.kind == Kind::kKey, event.key);
    } else if (event.kind == Kind::kCommandDone && s_.Phase == MenuPhase::kAwaitingCommand) {
      CommandDone(event.outcome);
    } else {
      AskAgain();  // an event the state does not wait for changes nothing
    }
    return {s_, action_};
  }

 private:
  void Do(Effect kind, int menu = 0, int row = 0) { action_.effects.push_back({kind, menu, row}); }

  int ParentMenu(int m) const { return bar_[m].ParentCode / 100; }
  int SubmenuOf(int code) const {
    for (int k = 1; k <= kMenuCount; ++k)
      if (bar_[k].ParentCode == code) return k;
    return 0;
  }

  // The top of a turn of the loop, with what the last wait or menu gave.
  void Turn(const MenuAnswer& next) {
    if (s_.QuitCode != 0) return End();
    if (next.kind == Answer::kChosen) return Choose();
    GoOn(next, 1);
  }

  // A submenu opens through its parent item; every other code runs its
  // command.
  void Choose() {
    const int submenu = SubmenuOf(s_.CurrentMenuCode);
    if (submenu != 0 && s_.OpenDepth + 1 < kMaxOpenDepth) {
      s_.ParentStack[s_.OpenDepth] = s_.CurrentMenuCode;
      ++s_.OpenDepth;
      s_.ParentStack[s_.OpenDepth] = static_cast<int16_t>(submenu * 100 + 1);
      s_.CurrentBarMenu = submenu;
      s_.CurrentMenuCode = static_cast<int16_t>(submenu * 100 + 1);
      return AfterDispatch(s_.CurrentMenuCode);
    }
    s_.Phase = MenuPhase::kAwaitingCommand;
    action_.next = MenuAction::Next::kRunCommand;
    action_.code = s_.CurrentMenuCode;
  }

  void CommandDone(const CommandOutcome& outcome) {
    if (outcome.quit) s_.QuitCode = kQuitCode;
    if (outcome.close_menu != 0) CloseMenu(outcome.close_menu);
    if (outcome.mouse_setup_after) Do(Effect::kSetUpMouse);
    AfterDispatch(outcome.returns);
  }

  // The menu goes on from `code`: back at the bar after a command, its
  // screen gives way to the menu's.
  void AfterDispatch(int code) {
    if (code / 100 == 0 && s_.QuitCode == 0) Do(Effect::kShowBar);
    GoOn(code / 100 == 0 ? kNothing : Open(code / 100), code % 100);
  }

  void GoOn(MenuAnswer next, int item) {
    if (next.kind == Answer::kClose) {
      const int code = CloseMenu(s_.CurrentBarMenu);
      next = code / 100 == 0 ? kNothing : Open(code / 100);
      item = code % 100;
    }
    if (s_.QuitCode != 0) return End();
    if (next.kind == Answer::kMenu && next.value > 0 && next.value <= kMenuCount)
      return OpenMenu(next.value, item);
    StartWait(0, 0);
  }

  // Menu m opens with `item` highlighted.
  void OpenMenu(int m, int item) {
    if (bar_[m].ParentCode == 0) {
      Do(Effect::kOpenBarMenu, m);
      // The open bar menu is the one Esc and the right button close.
      s_.CurrentBarMenu = m;
    }
    MenuTurn(m, bar_[m].TopRow + item, Key(kIdleKey));
  }

  // Menu m drawn after `key` with the highlight on `row`, then a wait in it
  // (or, after a click on an item, the choice).
  void MenuTurn(int m, int row, const MenuAnswer& key) {
    const MenuDef& menu = bar_[m];
    if (IsKey(key, rawkey::kDown) && ++row > menu.TopRow + menu.ItemCount) row = menu.TopRow + 1;
    if (IsKey(key, rawkey::kUp) && --row < menu.TopRow + 1) row = menu.TopRow + menu.ItemCount;
    Do(Effect::kDrawMenu, m, row);
    if (key.kind == Answer::kChosen) return Turn(kChosen);
    Do(Effect::kShowMenuBuffer);
    StartWait(m, row);
  }

  void AfterMenuWait(MenuAnswer key) {
    int m = s_.WaitingIn;
    int row = s_.Row;
    if (key.kind == Answer::kChosen) {
      m = s_.CurrentMenuCode / 100;
      row = bar_[m].TopRow + s_.CurrentMenuCode % 100;
    }
    if (key.kind == Answer::kClose) return Turn(kClose);
    s_.CurrentMenuCode = static_cast<int16_t>(m * 100 + (row - bar_[m].TopRow));
    const bool sideways = IsKey(key, rawkey::kRight) || IsKey(key, rawkey::kLeft);
    // Inside a submenu Left and Right lead nowhere.
    if (s_.OpenDepth > 0 && sideways) key = Key(kIdleKey);
    const bool leaves = IsKey(key, rawkey::kRight) || IsKey(key, rawkey::kLeft) ||
                        IsKey(key, rawkey::kEsc) || IsKey(key, rawkey::kEnter) ||
                        key.kind == Answer::kTitle;
    if (!leaves) return MenuTurn(m, row, key);
    s_.CurrentBarMenu = m;
    if (key.kind == Answer::kTitle) return Turn(Open(key.value));
    if (IsKey(key, rawkey::kLeft)) return Turn(Open(m == 1 ? kBarMenuCount : m - 1));
    if (IsKey(key, rawkey::kRight)) return Turn(Open(m == kBarMenuCount ? 1 : m + 1));
    if (IsKey(key, rawkey::kEnter)) return Turn(kChosen);
    Turn(kClose);
  }

  // A wait for a choice in menu m with the highlight on `row` (0, 0: at the
  // bar).
  void StartWait(int m, int row) {
    Do(Effect::kShowMouse);
    s_.WaitingIn = m;
    s_.Row = row;
    Look();
  }
  void Look() {
    s_.Answer = kNothing;
    s_.Phase = MenuPhase::kAwaitingMouse;
    action_.next = MenuAction::Next::kReadMouse;
  }

  void LookAtMouse(const MenuEvent& e) {
    MenuAnswer answer = kNothing;
    if (e.left && !e.right) {
      answer = LeftClick(s_.WaitingIn, e.column, e.row);
      // One click is one choice even when the command it runs returns
      // before the button is released.
      if (answer.kind != Answer::kNothing) Do(Effect::kWaitForButtonsUp);
    } else if (e.right && !e.left) {
      Do(Effect::kPauseAfterRightClick);
      answer = kClose;
    } else if (e.left && e.right) {
      answer = Key(rawkey::kEsc);
    }
    s_.Answer = answer;
    s_.Phase = MenuPhase::kAwaitingKey;
    action_.next = MenuAction::Next::kReadKey;
  }

  // A key waiting wins over what the mouse gave in the same look; at the bar
  // every key but Esc and Alt+F4 opens the bar menu that was open last.
  void LookAtKey(bool key_waiting, int key) {
    const int m = s_.WaitingIn;
    MenuAnswer answer = s_.Answer;
    if (key_waiting) {
      answer = key == 0 ? kNothing : Key(key);
      if (m == 0 && key != rawkey::kEsc && key != rawkey::kAltF4) answer = Open(s_.CurrentBarMenu);
      if (key == rawkey::kAltF4) answer = QuitFromMenu(m);
    }
    Do(Effect::kParkCursor);
    if (answer.kind == Answer::kNothing) return Look();
    Do(Effect::kHideMouse);
    if (m == 0) return Turn(answer);
    AfterMenuWait(answer);
  }

  // A left click: a bar title, or an item of the open menu or of one of its
  // parents (the menus in between are closed).
  MenuAnswer LeftClick(int m, int column, int row) {
    MenuAnswer answer = kNothing;
    if ((row == 1 || row == 2) && column <= kLastTitleColumn) {
      const int slot = column / kTitleSlotWidth + 1;
      if (slot <= kBarMenuCount) {
        answer = m == 0 ? Open(slot) : MenuAnswer{Answer::kTitle, slot};
        s_.OpenDepth = 0;
      }
    }
    for (int v = m; v > 0 && answer.kind != Answer::kChosen; v = ParentMenu(v)) {
      const MenuDef& menu = bar_[v];
      const bool on_item = row >= menu.TopRow + 1 && row <= menu.TopRow + menu.ItemCount &&
                           column >= menu.LeftColumn + 1 &&
                           column <= menu.LeftColumn + menu.TextWidth + 1;
      if (!on_item) continue;
      for (int u = m; u != v && u > 0; u = ParentMenu(u)) CloseMenu(u);
      s_.CurrentMenuCode = static_cast<int16_t>(v * 100 + (row - menu.TopRow));
      answer = kChosen;
    }
    return answer;
  }

  // Alt+F4: every open menu is closed and "FIN DE KORVELAN" is chosen.
  MenuAnswer QuitFromMenu(int m) {
    if (m > 0) {
      int code = CloseMenu(m);
      while (code != 0) code = CloseMenu(code / 100);
    }
    s_.CurrentMenuCode = kQuitCode;
    return kChosen;
  }

  // Closes the innermost open submenu (its parents are drawn again and its
  // parent item's code is given) or, when none is open, the bar menu m
  // (gives 0).
  int CloseMenu(int m) {
    if (s_.OpenDepth > 0) {
      for (int i = 0; i < s_.OpenDepth; ++i) {
        const int code = s_.ParentStack[i];
        const int parent = code / 100;
        if (bar_[parent].ParentCode == 0) Do(Effect::kOpenBarMenu, parent);
        Do(Effect::kDrawMenu, parent, bar_[parent].TopRow + code % 100);
        s_.CurrentBarMenu = parent;
      }
      --s_.OpenDepth;
      s_.CurrentMenuCode = s_.ParentStack[s_.OpenDepth];
      return s_.CurrentMenuCode;
    }
    Do(Effect::kShowBar);
    s_.CurrentBarMenu = m;
    s_.CurrentMenuCode = 0;
    return 0;
  }

  void End() {
    Do(Effect::kHideMouse);
    s_.Phase = MenuPhase::kEnded;
    action_.next = MenuAction::Next::kEnd;
  }

  void AskAgain() {
    switch (s_.Phase) {
      case MenuPhase::kAwaitingMouse:
        action_.next = MenuAction::Next::kReadMouse;
        break;
      case MenuPhase::kAwaitingKey:
        action_.next = MenuAction::Next::kReadKey;
        break;
      case MenuPhase::kAwaitingCommand:
        action_.next = MenuAction::Next::kRunCommand;
        action_.code = s_.CurrentMenuCode;
        break;
      case MenuPhase::kStarting:
      case MenuPhase::kEnded:
        action_.next = MenuAction::Next::kEnd;
        break;
    }
  }

  MenuState s_;
  const MenuBar& bar_;
  MenuAction action_;
};

}  // namespace

MenuStepResult StepMenu(const MenuState& state, const MenuEvent& event, const MenuBar& bar) {
  return Stepper(state, bar).Take(event);
}

}  // namespace korvelan
