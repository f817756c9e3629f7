/*
 * Keeps one record of the running command for the whole program and picks the state to save from
 * it: the live state when idle, else the starting copy or a copy changed by the command's rule.
 */
#include "state/ShutdownState.h"

namespace korvelan {

namespace {

// Changes nothing, but being non-null it keeps StateForShutdown from returning `found`.
void AsItStands(AppState&) {}

struct RunningCommand {
  bool running = false;
  AppState found;             // the state the command started from
  WayOutRule rule = nullptr;  // null: save `found`
};

RunningCommand& Running() {
  static RunningCommand running;
  return running;
}

}  // namespace

void CommandStarts() {
  RunningCommand& c = Running();
  c.running = true;
  c.found = App();
  c.rule = nullptr;
}

void CommandEnds() {
  RunningCommand& c = Running();
  c.running = false;
  c.rule = nullptr;
}

void SetWayOut(WayOutRule rule) {
  Running().rule = rule;
}

void WayOutReached() {
  SetWayOut(AsItStands);
}

AppState StateForShutdown() {
  const RunningCommand& c = Running();
  if (!c.running) return App();
  if (c.rule == nullptr) return c.found;
  AppState state = App();
  c.rule(state);
  return state;
}

}  // namespace korvelan
