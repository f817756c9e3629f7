#include "ui/DriveSetting.h"

#include <string>

#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {

void DriveSetting() {
  AppState& state = App();
  // A key typed before the question is not its answer.
  DrainInput();

  Crt& out = crt();
  out.ClrScr();
  out.Write("Lecteur ou se trouvent les fichiers par defaut : ");
  out.Write(state.DefaultDrive);
  out.WriteLn();
  out.WriteLn();
  out.Write("Lecteur Desire : [");
  out.Write(state.DefaultDrive);
  out.Write("]");

  // A click answers with the current letter, so it keeps the drive.
  char answer = state.DefaultDrive;
  for (;;) {
    if (keyboard().KeyPressed()) {
      answer = static_cast<char>(ReadKeyCode());
      break;
    }
    if (MouseChoice(state.DefaultDrive, state.DefaultDrive, answer)) break;
  }
  if (answer >= 'a' && answer <= 'z') answer = static_cast<char>(answer - 'a' + 'A');
  if (answer >= 'A' && answer <= 'E') state.DefaultDrive = answer;
}

}  // namespace korvelan
