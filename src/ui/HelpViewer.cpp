#include "ui/HelpViewer.h"

#include <string>

#include "platform/Machine.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

constexpr size_t kShownLineLength = 80;
constexpr int kPromptColumn = 32;
constexpr int kPromptRow = 22;
constexpr std::string_view kPressKey = "Taper une touche";

void WaitForKeyOrClick() {
  while (!PollInput()) {
  }
}

// A two-line message, then a wait.
void ShowFailure(std::string_view message) {
  crt().WriteLn(message);
  crt().WriteLn(kPressKey);
  WaitForKeyOrClick();
}

void PromptAndWait() {
  crt().GotoXY(kPromptColumn, kPromptRow);
  crt().Write(kPressKey);
  WaitForKeyOrClick();
}

}  // namespace

void HelpViewer() {
  Crt& out = crt();
  TextFile file;
  // The current directory first, as the program always did; then the copy
  // installed with the program, so that help works wherever it is started.
  if (file.Open(dosFs(), kHelpFileName) != dos_error::kOk &&
      file.OpenProgramFile(dosFs(), kHelpFileName) != dos_error::kOk) {
    out.ClrScr();
    ShowFailure("Fichier AIDE non trouve");
    return;
  }
  out.ClrScr();
  int lines_on_page = 0;
  while (!file.Eof()) {
    std::string line;
    if (file.ReadLine(line, kShownLineLength) != dos_error::kOk) {
      ShowFailure("Erreur dans Fichier AIDE");
      file.Close();
      return;
    }
    out.WriteLn(line);
    if (++lines_on_page == kHelpPageLines) {
      out.WriteLn();
      PromptAndWait();
      out.ClrScr();
      lines_on_page = 0;
    }
  }
  PromptAndWait();
  file.Close();
}

}  // namespace korvelan
