#pragma once
// The monkey's user: a seeded stream of keys and mouse actions that reaches
// every screen of the program (menus, editors, dialogs, the graph viewer, the
// calculations). Most actions are single keys, characters and clicks; some
// are what a user types on purpose (a number, a formula, a file name, a walk
// through the menus), so that the commands find data to work on. The ways to
// end the program (Alt+F4, "FIN DE KORVELAN", an outside request) come only
// now and then, so a run goes deep.

#include <cstdint>
#include <string>

#include "frontend/headless/Headless.h"

namespace korvelan::monkey {

class RandomUser {
 public:
  explicit RandomUser(uint64_t seed) : state_(seed) {}

  // Pushes the next action (one event or a few) onto the script, looking at
  // the screen as a user would to keep away from the ways out.
  void Act(HeadlessFrontend& fe, Machine& machine);
  // What the last action was, for the report of a failure.
  const std::string& LastAction() const { return last_; }

 private:
  uint64_t Next();
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  template <typename T, size_t N>
  const T& Pick(const T (&table)[N]) {
    return table[Below(static_cast<int>(N))];
  }

  void Click(HeadlessFrontend& fe, Machine& machine);
  void Hold(HeadlessFrontend& fe, Machine& machine);
  void MenuWalk(HeadlessFrontend& fe);
  void Command(HeadlessFrontend& fe);
  void Leave(HeadlessFrontend& fe, Machine& machine);
  void TypeLine(HeadlessFrontend& fe, const std::string& text);

  uint64_t state_;
  std::string last_;
};

// True when the screen shows the item "FIN DE KORVELAN" highlighted (an
// Enter would end the program) or, with `row` > 0, on that 1-based row.
bool EndItemHighlighted(const TextScreen& screen);
bool EndItemOnRow(const TextScreen& screen, int row);

}  // namespace korvelan::monkey
