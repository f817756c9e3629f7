// libFuzzer target over the two text files the program reads whole: the
// printer set-up "confprin.def" and the help text "KORVELAN.AID".
//
// The input is put into drive C: as both files and read through the DOS
// file layer by the program's own readers: LoadPrinterSetup, and the help
// viewer driven by a key for each of its waits. Properties, against a second
// reading made here (any line end, the text ending at a Ctrl-Z, lines cut to
// 80 characters): the four printer lines are the file's first four (empty
// for missing ones) and the file is left as it was; the viewer waits exactly
// once per full page of 20 lines and once at the end, consumes every key and
// returns, and its last page shows the file's last lines where they are
// plain text of less than a screen width.

#include "FuzzSupport.h"
#include "output/PrinterSetup.h"
#include "ui/HelpViewer.h"

using namespace korvelan;
using namespace korvelan::fuzz;

namespace {

constexpr size_t kLineLength = 80;

void CheckPrinterSetup(std::span<const uint8_t> input, const std::vector<std::string>& lines) {
  PlaceFile(kPrinterSetupFileName, input);
  ResetAppState();
  LoadPrinterSetup();
  const auto& setup = App().PrinterSetup;
  for (size_t i = 0; i < setup.size(); ++i)
    Require(setup[i] == (i < lines.size() ? lines[i] : std::string()));
  Require(HostFileBytes(kPrinterSetupFileName) ==
          std::string(reinterpret_cast<const char*>(input.data()), input.size()));
}

// Shown as it is: no character the screen acts on, room for the line end.
bool PlainLine(const std::string& line) {
  return line.size() < TextScreen::kColumns && line.find('\a') == std::string::npos &&
         line.find('\b') == std::string::npos;
}

void CheckHelpViewer(std::span<const uint8_t> input, const std::vector<std::string>& lines) {
  PlaceFile(kHelpFileName, input);
  HeadlessFrontend& fe = Pc().fe();
  Require(fe.ScriptEmpty() && keyboard().Empty());
  const size_t waits = lines.size() / kHelpPageLines + 1;
  for (size_t i = 0; i < waits; ++i) fe.Key("Enter");
  Require(RunScript(HelpViewer));
  Require(fe.ScriptEmpty() && keyboard().Empty());

  const size_t first = (waits - 1) * kHelpPageLines;
  for (size_t i = first; i < lines.size(); ++i)
    if (!PlainLine(lines[i])) return;
  const TextScreen& screen = textScreen();
  for (size_t i = first; i < lines.size(); ++i) {
    const int row = static_cast<int>(i - first);
    for (int c = 0; c < TextScreen::kColumns; ++c) {
      const uint8_t shown = screen.Char(row, c);
      Require(shown == (static_cast<size_t>(c) < lines[i].size()
                            ? static_cast<uint8_t>(lines[i][static_cast<size_t>(c)])
                            : ' '));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Pc();
  const std::span<const uint8_t> input(data, size);
  const std::vector<std::string> lines = TextLines(input, kLineLength);
  CheckPrinterSetup(input, lines);
  CheckHelpViewer(input, lines);
  return 0;
}
