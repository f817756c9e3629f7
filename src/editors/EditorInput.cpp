/*
 * Shows file error messages and holds them by polling until PollInput reports input, so that the
 * caller's next drawing does not wipe them unread.
 */
#include "editors/EditorInput.h"

#include "platform/Machine.h"
#include "ui/Input.h"

namespace korvelan {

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
