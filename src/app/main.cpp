// KORVELAN: the program's entry. Options that begin with "--" belong to the
// front-end and are taken away before the program sees its own parameters,
// so "/s" still has to be the first of those.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/Machine.h"
// While the terminal front-end and the start-up are being built, the binary
// still links (it then only says so).
#if __has_include("frontend/terminal/TerminalFrontend.h") && __has_include("shell/StartUp.h")
#define KORVELAN_COMPLETE 1
#include "frontend/terminal/TerminalFrontend.h"
#include "shell/StartUp.h"
#endif

using namespace korvelan;

int main(int argc, char** argv) {
  FrontendOptions options = ParseFrontendOptions(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s\n", options.error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("KORVELAN %s\n", KORVELAN_VERSION);
    return 0;
  }
  if (options.window) {
    std::fprintf(
        stderr, "KORVELAN : le mode fenêtre (--window) n'est pas disponible dans cette version.\n");
    return 1;
  }
#ifndef KORVELAN_COMPLETE
  std::fprintf(stderr, "KORVELAN : programme incomplet.\n");
  return 1;
#else
  std::string error;
  std::unique_ptr<TerminalFrontend> frontend = TerminalFrontend::Create(error);
  if (!frontend) {
    std::fprintf(stderr, "KORVELAN : %s\n", error.c_str());
    return 1;
  }
  int code = 0;
  {
    Machine machine(*frontend);
    machine.fs().MapFromEnvironment();
    machine.printer().TargetFromEnvironment();
    code = StartUp(options.program_args);
    machine.printer().EndJob();
  }
  frontend->Shutdown();
  return code;
#endif
}
