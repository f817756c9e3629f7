#include "editors/EditorInput.h"

#include "platform/Machine.h"
#include "state/AppState.h"
#include "ui/Input.h"

namespace korvelan {

int ReadEditorKey() {
  const int first = keyboard().ReadKey();
  if (first == 0 && keyboard().KeyPressed()) return 256 * keyboard().ReadKey();
  return first;
}

void WaitForMouseRelease() {
  if (!App().MousePresent) return;
  int column = 0, row = 0;
  bool left = true, right = false;
  do {
    ReadMouse(column, row, left, right);
  } while (left);
}

void WaitForKeyOrClick() {
  while (!PollInput()) {
  }
}

void ReportFileError(std::string_view message) {
  crt().WriteLn(message);
  crt().WriteLn("Taper une touche");
  WaitForKeyOrClick();
}

void ReportCreateError() {
  crt().WriteLn("nom de fichier incorrect");
  crt().Write("taper une touche");
  WaitForKeyOrClick();
}

}  // namespace korvelan
