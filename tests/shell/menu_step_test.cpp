// The menu step as a transition table: from a state, on an event, the state
// it goes to and the action the loop performs (what it draws, then what it
// waits for), on the program's own menu bar.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "shell/MenuModel.h"
#include "shell/MenuStep.h"
#include "ui/Keys.h"

namespace korvelan {

// Drives StepMenu through one row per transition and compares both halves of its result, the next
// state and the action, with values written by hand. Small helpers build the rows: S changes
// fields of a default MenuState, Fx makes one effect, and Then joins the effects to what the loop
// reads next. No state passes from row to row, so a longer path, such as open, move and Enter, is
// covered as separate rows. The PrintTo overloads stay outside the unnamed namespace, beside the
// types they print, because GoogleTest finds them by argument-dependent lookup.
void PrintTo(const MenuState& s, std::ostream* os) {
  *os << "{bar " << s.CurrentBarMenu << " depth " << s.OpenDepth << " parents " << s.ParentStack[0]
      << "," << s.ParentStack[1] << " code " << s.CurrentMenuCode << " quit " << s.QuitCode
      << " phase " << static_cast<int>(s.Phase) << " in " << s.WaitingIn << " row " << s.Row
      << " answer " << static_cast<int>(s.Answer.kind) << ":" << s.Answer.value << "}";
}

// Effects are printed in list order, with the kind as its enumerator number, so drawing menu 2
// with row 3 highlighted ends in "(2,3)". Compare the numbers with the enum when reading a
// failure.
void PrintTo(const MenuAction& a, std::ostream* os) {
  *os << "{";
  for (const MenuEffect& e : a.effects)
    *os << static_cast<int>(e.kind) << "(" << e.menu << "," << e.row << ") ";
  *os << "next " << static_cast<int>(a.next) << " code " << a.code << "}";
}

namespace {

using E = MenuEffect::Kind;
using Next = MenuAction::Next;
using Phase = MenuPhase;
using A = MenuAnswer::Kind;

// Effects that name no menu, such as kShowBar, keep menu and row at 0, and the comparison checks
// those zeros too.
MenuEffect Fx(E kind, int menu = 0, int row = 0) {
  return {kind, menu, row};
}

// Rows on screen of the items used below: menu 1 and 2 start on row 2, so
// item i is on row 2 + i; submenu 7 (under 204) starts on row 6.
constexpr int kRow101 = 3, kRow103 = 5, kRow109 = 11, kRow204 = 6, kRow701 = 7;

// A state written as the phase and what differs from the start state.
struct S {
  MenuState s;
  // Like the other setters, returns *this so that changes chain on the temporary that At returns.
  S& Bar(int menu) {
    s.CurrentBarMenu = menu;
    return *this;
  }
  S& Depth(int depth) {
    s.OpenDepth = depth;
    return *this;
  }
  // Sets both entries whatever the depth. Closing a submenu lowers OpenDepth but leaves the stack
  // as it was, so rows that end at depth 0 still expect 204 and 701 here.
  S& Parents(int16_t first, int16_t second) {
    s.ParentStack[0] = first;
    s.ParentStack[1] = second;
    return *this;
  }
  // A code joins menu and item: 204 is item 4 of menu 2, which is why its row is 2 + 4 = 6.
  S& Code(int16_t code) {
    s.CurrentMenuCode = code;
    return *this;
  }
  // Takes no argument because 109 is the one code in the table that ends the menu.
  S& Quit() {
    s.QuitCode = 109;
    return *this;
  }
  // The menu waited in can differ from CurrentBarMenu. After a click on a parent item the bar menu
  // is already 2, while the wait still names menu 7 until the keyboard has been looked at.
  S& In(int menu, int row) {
    s.WaitingIn = menu;
    s.Row = row;
    return *this;
  }
  // Holds what the mouse gave while the keyboard is looked at. With kClose held, NoKey closes the
  // menu, but a Down read in that look moves the highlight and the held answer is dropped.
  S& Gave(A kind, int value = 0) {
    s.Answer = {kind, value};
    return *this;
  }
  // Left implicit so that a whole chain can stand where StepCase wants a MenuState. It returns a
  // copy, so nothing refers to the temporary S afterwards.
  operator MenuState() const { return s; }
};
// Fields that a row does not name keep their start value and are still compared. For example, the
// bar menu starts as 1, which is why a key at the untouched bar opens menu 1.
S At(Phase phase) {
  S state;
  state.s.Phase = phase;
  return state;
}

const MenuState kStart{};
// Each place to wait has two states, one per phase: the mouse is read first, then the keyboard,
// and if neither gives anything the wait returns to the mouse phase.
const MenuState kAtBar = At(Phase::kAwaitingMouse);
const MenuState kAtBarKeys = At(Phase::kAwaitingKey);
const MenuState kInMenu1 = At(Phase::kAwaitingMouse).In(1, kRow101);
const MenuState kInMenu1Keys = At(Phase::kAwaitingKey).In(1, kRow101);
// The state that Enter on 204 leads to. The stack holds 204, the item to go back to, and 701, the
// first item of the submenu, which is also the current code. Its row is 6 + 1 = 7.
const MenuState kInSubmenu7 =
    At(Phase::kAwaitingMouse).Bar(7).Depth(1).Parents(204, 701).Code(701).In(7, kRow701);
const MenuState kInSubmenu7Keys =
    At(Phase::kAwaitingKey).Bar(7).Depth(1).Parents(204, 701).Code(701).In(7, kRow701);

// The text in `what` is all that tells which row failed, so keep it distinct.
struct StepCase {
  std::string what;
  MenuState from;
  MenuEvent event;
  MenuState to;
  MenuAction action;
};

// The action of a wait that goes on in the menu or at the bar.
MenuAction Then(std::vector<MenuEffect> effects, Next next = Next::kReadMouse, int16_t code = 0) {
  // The defaults suit a wait that goes on with the mouse. A code other than 0 goes with
  // kRunCommand and names the command to run, 103 or 109 in these rows.
  return {std::move(effects), next, code};
}

std::vector<StepCase> Cases() {
  // The values are positional. The first is the item the menu reopens on, with 0 for the bar, and
  // the last is true when the menu ends. The 7 in method_refused goes with the row where submenu 7
  // is closed before 204 is reopened.
  const CommandOutcome back_to_103{103, 0, true, false};
  const CommandOutcome back_to_bar{0, 0, true, false};
  const CommandOutcome quit{109, 0, true, true};
  const CommandOutcome method_refused{204, 7, true, false};
  // Order counts in these lists. When a key causes a redraw, `hide` comes before the drawing and
  // `show` after it, so the mouse pointer is off while cells change, and `shown` follows the last
  // kDrawMenu.
  const MenuEffect park = Fx(E::kParkCursor), hide = Fx(E::kHideMouse), show = Fx(E::kShowMouse),
                   shown = Fx(E::kShowMenuBuffer);
  // A key's row expects the code of the item it was read on, not the one it moves to: Down from
  // 101 gives row 4 but code 101. Up from there wraps to row 11, item 9. Esc in submenu 7 opens
  // menu 2 twice, once to close the submenu and once to go on waiting in its parent, so the
  // repeated effects are intended. A click at row 4 of menu 2 gives 4 - 2 = item 2, code 202.
  return {
      {"the start shows the bar and waits at it", kStart, MenuEvent::Start(), kAtBar,
       Then({Fx(E::kShowBar), Fx(E::kSetUpMouse), show})},
      {"no button: the keys are looked at", kAtBar, MenuEvent::Mouse(false, false, 40, 12),
       kAtBarKeys, Then({}, Next::kReadKey)},
      {"no key either: the wait goes on", kAtBarKeys, MenuEvent::NoKey(), kAtBar, Then({park})},
      {"any key at the bar opens the bar menu open last", At(Phase::kAwaitingKey).Bar(2),
       MenuEvent::Key('x'), At(Phase::kAwaitingMouse).Bar(2).In(2, 3),
       Then({park, hide, Fx(E::kOpenBarMenu, 2), Fx(E::kDrawMenu, 2, 3), shown, show})},
      {"a lone 0 byte at the bar opens it too", kAtBarKeys, MenuEvent::Key(0), kInMenu1,
       Then({park, hide, Fx(E::kOpenBarMenu, 1), Fx(E::kDrawMenu, 1, kRow101), shown, show})},
      {"Esc at the bar does nothing", kAtBarKeys, MenuEvent::Key(rawkey::kEsc), kAtBar,
       Then({park, hide, show})},
      {"Down moves the highlight; the code is the item the key was read on", kInMenu1Keys,
       MenuEvent::Key(rawkey::kDown), At(Phase::kAwaitingMouse).Code(101).In(1, 4),
       Then({park, hide, Fx(E::kDrawMenu, 1, 4), shown, show})},
      {"Up on the first item wraps to the last", kInMenu1Keys, MenuEvent::Key(rawkey::kUp),
       At(Phase::kAwaitingMouse).Code(101).In(1, kRow109),
       Then({park, hide, Fx(E::kDrawMenu, 1, kRow109), shown, show})},
      {"two keys read as one code only redraw", kInMenu1Keys, MenuEvent::Key(0x0D0D),
       At(Phase::kAwaitingMouse).Code(101).In(1, kRow101),
       Then({park, hide, Fx(E::kDrawMenu, 1, kRow101), shown, show})},
      {"a lone 0 byte in a menu is no key", kInMenu1Keys, MenuEvent::Key(0), kInMenu1,
       Then({park})},
      {"Right opens the next bar menu", kInMenu1Keys, MenuEvent::Key(rawkey::kRight),
       At(Phase::kAwaitingMouse).Bar(2).Code(101).In(2, 3),
       Then({park, hide, Fx(E::kOpenBarMenu, 2), Fx(E::kDrawMenu, 2, 3), shown, show})},
      {"Left from the first wraps to the last", kInMenu1Keys, MenuEvent::Key(rawkey::kLeft),
       At(Phase::kAwaitingMouse).Bar(5).Code(101).In(5, 3),
       Then({park, hide, Fx(E::kOpenBarMenu, 5), Fx(E::kDrawMenu, 5, 3), shown, show})},
      {"Enter runs the highlighted item's command", At(Phase::kAwaitingKey).In(1, kRow103),
       MenuEvent::Key(rawkey::kEnter), At(Phase::kAwaitingCommand).Code(103).In(1, kRow103),
       Then({park, hide}, Next::kRunCommand, 103)},
      {"Enter on 204 opens the method submenu on its first item",
       At(Phase::kAwaitingKey).Bar(2).In(2, kRow204), MenuEvent::Key(rawkey::kEnter), kInSubmenu7,
       Then({park, hide, Fx(E::kDrawMenu, 7, kRow701), shown, show})},
      {"Left inside a submenu leads nowhere", kInSubmenu7Keys, MenuEvent::Key(rawkey::kLeft),
       kInSubmenu7, Then({park, hide, Fx(E::kDrawMenu, 7, kRow701), shown, show})},
      {"Esc in a submenu goes back to its parent item", kInSubmenu7Keys,
       MenuEvent::Key(rawkey::kEsc),
       At(Phase::kAwaitingMouse).Bar(2).Parents(204, 701).Code(204).In(2, kRow204),
       Then({park, hide, Fx(E::kOpenBarMenu, 2), Fx(E::kDrawMenu, 2, kRow204),
             Fx(E::kOpenBarMenu, 2), Fx(E::kDrawMenu, 2, kRow204), shown, show})},
      {"the right button pauses and closes", kInMenu1, MenuEvent::Mouse(false, true, 40, 15),
       At(Phase::kAwaitingKey).In(1, kRow101).Gave(A::kClose),
       Then({Fx(E::kPauseAfterRightClick)}, Next::kReadKey)},
      {"closing a bar menu shows the bare bar",
       At(Phase::kAwaitingKey).In(1, kRow101).Gave(A::kClose), MenuEvent::NoKey(), kAtBar,
       Then({park, hide, Fx(E::kShowBar), show})},
      {"a key read in the same look wins over the mouse",
       At(Phase::kAwaitingKey).In(1, kRow101).Gave(A::kClose), MenuEvent::Key(rawkey::kDown),
       At(Phase::kAwaitingMouse).Code(101).In(1, 4),
       Then({park, hide, Fx(E::kDrawMenu, 1, 4), shown, show})},
      {"both buttons are Esc", kInMenu1, MenuEvent::Mouse(true, true, 40, 15),
       At(Phase::kAwaitingKey).In(1, kRow101).Gave(A::kKey, rawkey::kEsc),
       Then({}, Next::kReadKey)},
      {"a click that hits nothing gives nothing", kInMenu1, MenuEvent::Mouse(true, false, 70, 20),
       kInMenu1Keys, Then({}, Next::kReadKey)},
      {"a click on a title in a menu", kInSubmenu7, MenuEvent::Mouse(true, false, 20, 1),
       At(Phase::kAwaitingKey).Bar(7).Parents(204, 701).Code(701).In(7, kRow701).Gave(A::kTitle, 2),
       Then({Fx(E::kWaitForButtonsUp)}, Next::kReadKey)},
      {"a click on an item chooses it", kInMenu1, MenuEvent::Mouse(true, false, 10, kRow103),
       At(Phase::kAwaitingKey).Code(103).In(1, kRow101).Gave(A::kChosen),
       Then({Fx(E::kWaitForButtonsUp)}, Next::kReadKey)},
      {"a click on a parent item closes the submenu first", kInSubmenu7,
       MenuEvent::Mouse(true, false, 15, 4),
       At(Phase::kAwaitingKey).Bar(2).Parents(204, 701).Code(202).In(7, kRow701).Gave(A::kChosen),
       Then({Fx(E::kOpenBarMenu, 2), Fx(E::kDrawMenu, 2, kRow204), Fx(E::kWaitForButtonsUp)},
            Next::kReadKey)},
      {"Alt+F4 in a submenu closes every menu and chooses 109", kInSubmenu7Keys,
       MenuEvent::Key(rawkey::kAltF4),
       At(Phase::kAwaitingCommand).Bar(2).Parents(204, 701).Code(109).In(7, kRow701),
       Then({Fx(E::kOpenBarMenu, 2), Fx(E::kDrawMenu, 2, kRow204), Fx(E::kShowBar), park, hide,
             Fx(E::kDrawMenu, 1, kRow109)},
            Next::kRunCommand, 109)},
      {"Alt+F4 at the bar chooses 109", kAtBarKeys, MenuEvent::Key(rawkey::kAltF4),
       At(Phase::kAwaitingCommand).Code(109), Then({park, hide}, Next::kRunCommand, 109)},
      {"after a command the menu opens where it returns",
       At(Phase::kAwaitingCommand).Code(103).In(1, kRow103), MenuEvent::CommandDone(back_to_103),
       At(Phase::kAwaitingMouse).Code(103).In(1, kRow103),
       Then({Fx(E::kSetUpMouse), Fx(E::kOpenBarMenu, 1), Fx(E::kDrawMenu, 1, kRow103), shown,
             show})},
      {"a command that returns to the bar shows it", At(Phase::kAwaitingCommand).Code(101),
       MenuEvent::CommandDone(back_to_bar), At(Phase::kAwaitingMouse).Code(101),
       Then({Fx(E::kSetUpMouse), Fx(E::kShowBar), show})},
      {"a refused method closes its submenu and reopens the parent item",
       At(Phase::kAwaitingCommand).Bar(7).Depth(1).Parents(204, 701).Code(702).In(7, kRow701),
       MenuEvent::CommandDone(method_refused),
       At(Phase::kAwaitingMouse).Bar(2).Parents(204, 701).Code(204).In(2, kRow204),
       Then({Fx(E::kOpenBarMenu, 2), Fx(E::kDrawMenu, 2, kRow204), Fx(E::kSetUpMouse),
             Fx(E::kOpenBarMenu, 2), Fx(E::kDrawMenu, 2, kRow204), shown, show})},
      {"FIN DE KORVELAN ends the menu", At(Phase::kAwaitingCommand).Code(109),
       MenuEvent::CommandDone(quit), At(Phase::kEnded).Code(109).Quit(),
       Then({Fx(E::kSetUpMouse), hide}, Next::kEnd)},
      {"an event the state does not wait for changes nothing", kAtBar, MenuEvent::Key('x'), kAtBar,
       Then({})},
  };
}

TEST(MenuStepTest, TransitionTable) {
  // A bar of the test's own, not the TheMenuBar singleton, so the result does not depend on tests
  // that ran before.
  const MenuBar bar = MakeMenuModel(false, false);
  for (const StepCase& c : Cases()) {
    const MenuStepResult result = StepMenu(c.from, c.event, bar);
    // EXPECT rather than ASSERT, so one wrong row does not hide the others, and a wrong state does
    // not hide a wrong action.
    EXPECT_EQ(result.state, c.to) << c.what;
    EXPECT_EQ(result.action, c.action) << c.what;
  }
}

}  // namespace
}  // namespace korvelan
