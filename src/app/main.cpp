// KORVELAN: the program's entry. Options that begin with "--" belong to the
// front-end and are taken away before the program sees its own parameters,
// so "/s" still has to be the first of those.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "batch/BatchMain.h"
#include "frontend/terminal/Signals.h"
#include "frontend/terminal/TerminalFrontend.h"
#include "platform/DosFs.h"
#include "platform/Machine.h"
#include "platform/ModuleLoader.h"
#include "shell/StartUp.h"
#include "state/StateFolderLock.h"
#ifdef KORVELAN_HAVE_WINDOW
#include "frontend/window/WindowModule.h"
#endif

using namespace korvelan;

namespace {

#ifdef KORVELAN_HAVE_WINDOW
// SDL and its libraries come with korvelan-window.so, loaded for --window only.
const WindowModule* Window() {
  static const WindowModule* const module =
      LoadModule<WindowModule>(kWindowModuleFile, kWindowModuleEntry, kWindowModuleVersion);
  return module;
}
#endif

std::unique_ptr<Frontend> MakeFrontend(const FrontendOptions& options, std::string& error) {
  if (options.window) {
#ifdef KORVELAN_HAVE_WINDOW
    if (const WindowModule* window = Window()) return window->create(error);
    error = std::string("le mode fenêtre (--window) a besoin du module ") + kWindowModuleFile + ".";
    return nullptr;
#else
    error = "le mode fenêtre (--window) n'est pas disponible dans cette version.";
    return nullptr;
#endif
  }
  return TerminalFrontend::Create(error);
}

// Where the exit status of a run ended by a termination signal comes from.
int (*SignalExitStatusOf(const FrontendOptions& options))() {
#ifdef KORVELAN_HAVE_WINDOW
  if (options.window) return Window()->shutdown_exit_status;
#endif
  (void)options;
  return term::ShutdownExitStatus;
}

// The second program started in a folder says so and ends before it takes
// the screen: the last of the two to end would overwrite the other's state.
bool WorkAloneInTheFolder(StateFolderLock& lock) {
  DosFs fs;
  fs.MapFromEnvironment();
  const std::optional<std::string> folder = StateFolderOf(fs);
  if (!folder || lock.Take(*folder) != StateFolderLock::Outcome::kHeldByAnother) return true;
  std::fprintf(stderr,
               "KORVELAN : un autre KORVELAN travaille déjà dans le dossier %s ;\n"
               "terminer celui-là d'abord : le dernier des deux à finir écraserait l'état "
               "du travail de l'autre (FONC-DE.F).\n",
               folder->c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A command word first (fit, eval, plot, or a mistyped one) chooses the batch mode.
  if (batch::IsBatchCommandWord(argc, argv)) return batch::RunBatchMain(argc, argv);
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
  if (options.window && options.terminal) {
    std::fprintf(stderr, "KORVELAN : choisir --terminal ou --window, pas les deux.\n");
    return 2;
  }
  // Held until the process ends, whatever way it ends.
  StateFolderLock folder_lock;
  if (!WorkAloneInTheFolder(folder_lock)) return 1;
  std::string error;
  std::unique_ptr<Frontend> frontend = MakeFrontend(options, error);
  if (!frontend) {
    std::fprintf(stderr, "KORVELAN : %s\n", error.c_str());
    return 1;
  }
  int code = 0;
  {
    Machine machine(*frontend);
    machine.fs().MapFromEnvironment();
    machine.printer().TargetFromEnvironment();
    code = StartUp(options.program_args, SignalExitStatusOf(options));
    machine.printer().EndJob();
  }
  frontend->Shutdown();
  return code;
}
