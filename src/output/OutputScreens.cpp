#include "output/OutputScreens.h"

#include "platform/Machine.h"
#include "plot/GraphicsMode.h"
#include "ui/Input.h"

namespace korvelan {

namespace {

constexpr int kTitleRow = 12;
constexpr int kQuestionColumn = 27;
constexpr int kQuestionRow = 13;

void WriteTitle(std::string_view title, int title_column) {
  Crt& c = crt();
  c.ClrScr();
  c.GotoXY(title_column, kTitleRow);
  c.Write(title);
}

}  // namespace

char ConfirmOutput(std::string_view title, int title_column) {
  WriteTitle(title, title_column);
  crt().WriteLn();
  crt().GotoXY(kQuestionColumn, kQuestionRow);
  return AskYesNo("Confirmez vous ? O/N [N]:", 'O', 'N');
}

void ShowOutputRunning(std::string_view title, int title_column) {
  WriteTitle(title, title_column);
  crt().GotoXY(kQuestionColumn, kQuestionRow);
  crt().Write("VEUILLEZ PATIENTER SVP ..");
}

void ReportOutputFailure(std::initializer_list<std::string_view> lines, bool from_graphics) {
  // Text mode has to be back before the lines below are written.
  if (from_graphics) CloseGraphics();
  Crt& c = crt();
  c.ClrScr();
  for (std::string_view line : lines) c.WriteLn(line);
  c.WriteLn("taper une touche");
  while (!PollInput()) {
  }
  // Comes only after the key or click, since switching modes earlier would take the message away
  // unread.
  if (from_graphics) OpenGraphics();
}

}  // namespace korvelan
