/*
 * Commands that change only state in memory; a toggle flips its flag first, because the rebuilt
 * menu model takes the item text from it.
 */
#include "shell/ShellCommands.h"

#include "shell/MenuLoop.h"
#include "shell/MenuModel.h"
#include "state/AppState.h"

namespace korvelan {

void QuitCommand() {
  EndMenuLoop();
}

void ToggleBeepCommand() {
  App().BeepAfterCalc = !App().BeepAfterCalc;
  BuildMenuModel();
}

void ToggleExponentCommand() {
  App().ExponentDisplay = !App().ExponentDisplay;
  BuildMenuModel();
}

}  // namespace korvelan
