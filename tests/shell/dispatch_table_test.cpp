// The dispatch table: one entry per command item, the refusal conditions
// over the availability flags, and where the menu goes on.

#include <gtest/gtest.h>

#include <map>

#include "shell/DispatchTable.h"
#include "shell/MenuModel.h"
#include "state/AppState.h"

namespace korvelan {
namespace {

TEST(DispatchTableTest, EveryEntryRunsACommand) {
  for (const DispatchEntry& e : DispatchTable()) EXPECT_NE(e.command, nullptr) << e.code;
}

TEST(DispatchTableTest, EveryCommandItemHasExactlyOneEntry) {
  // Reading seen[code] creates a zero count for a code without an entry, so a gap and a duplicate
  // both show up as a wrong number.
  std::map<int, int> seen;
  for (const DispatchEntry& e : DispatchTable()) ++seen[e.code];
  for (int code = 100; code < 800; ++code) {
    // 204 and 206 open submenus 7 and 6 instead of running a command, so they must stay out of the
    // table.
    const bool command_item = IsMenuItemCode(code) && code != 204 && code != 206;
    EXPECT_EQ(seen[code], command_item ? 1 : 0) << code;
  }
}

TEST(DispatchTableTest, RefusalsFollowTheAvailabilityFlags) {
  struct State {
    int16_t function, coefficients, points;
  };
  // The values go into the Missing flags of AppState: 0 means the data is there, 1 that it is not,
  // so kOnlyPoints is {1, 1, 0}.
  const State kOnlyPoints{1, 1, 0}, kOnlyFunction{0, 0, 1}, kNothing{1, 1, 1}, kAll{0, 0, 0};
  const State kFunctionWithoutCoefficients{0, 1, 0};
  struct Case {
    int code;
    State state;
    bool refused;
  };
  // Several states for one code tell a need for one input from a need for either: 107 is accepted
  // with points alone or a function alone and refused with neither, while 102 is accepted with the
  // function and refused with points.
  const Case cases[] = {
      {107, kOnlyPoints, false},
      {107, kOnlyFunction, false},
      {107, kNothing, true},
      {108, kOnlyPoints, false},
      {108, kNothing, true},
      {102, kOnlyFunction, false},
      {102, kOnlyPoints, true},
      {103, kFunctionWithoutCoefficients, true},
      {202, kOnlyFunction, false},
      {205, kOnlyFunction, true},
      {207, kOnlyPoints, false},
      {401, kFunctionWithoutCoefficients, true},
      {404, kOnlyFunction, false},
      {601, kOnlyPoints, false},
      {603, kOnlyFunction, true},
      {701, kOnlyFunction, true},
      {701, kFunctionWithoutCoefficients, true},
      {702, kAll, false},
      {101, kNothing, false},
      {109, kNothing, false},
      {503, kNothing, false},
  };
  for (const Case& c : cases) {
    AppState state;
    state.FunctionMissing = c.state.function;
    state.CoefficientsMissing = c.state.coefficients;
    state.PointsMissing = c.state.points;
    const DispatchEntry* e = FindDispatchEntry(c.code);
    ASSERT_NE(e, nullptr) << c.code;
    // An entry may leave its condition null, which counts as accepted whatever the state.
    const bool refused = e->refused != nullptr && e->refused(state);
    EXPECT_EQ(refused, c.refused) << c.code;
  }
}

TEST(DispatchTableTest, SubmenuCommandsCloseTheirMenuAndSayWhereTheMenuGoesOn) {
  struct Case {
    int code, close_menu, returns;
    bool save_first, mouse_after;
  };
  // close_menu is the submenu to take down, 0 for none, and returns is the item code where the
  // menu goes on. 702 closes menu 7 and goes on at its parent 204; 601 closes menu 6 but gives 0,
  // which leaves the bar with no menu open.
  const Case cases[] = {
      {205, 0, 205, true, true},   {601, 6, 0, true, true},     {602, 6, 206, true, true},
      {603, 6, 206, true, true},   {701, 7, 204, false, true},  {702, 7, 204, false, true},
      {503, 0, 503, false, false}, {504, 0, 504, false, false}, {109, 0, 109, false, true},
      {303, 0, 303, false, true},
  };
  for (const Case& c : cases) {
    const DispatchEntry* e = FindDispatchEntry(c.code);
    ASSERT_NE(e, nullptr) << c.code;
    EXPECT_EQ(e->close_menu, c.close_menu) << c.code;
    EXPECT_EQ(e->returns, c.returns) << c.code;
    EXPECT_EQ(e->save_state_first, c.save_first) << c.code;
    EXPECT_EQ(e->mouse_setup_after, c.mouse_after) << c.code;
  }
}

}  // namespace
}  // namespace korvelan
