#pragma once
// The window front-end (WindowFrontend.h, with SDL2 and its display and
// sound libraries) is built into the module korvelan-window.so, loaded by
// main only for --window (platform/ModuleLoader.h). This table is free of
// SDL's types.

#include <memory>
#include <string>

#include "platform/Frontend.h"

namespace korvelan {

inline constexpr char kWindowModuleFile[] = "korvelan-window.so";
inline constexpr char kWindowModuleEntry[] = "korvelan_window_module";
// Changes with the table's layout or the types it passes.
inline constexpr int kWindowModuleVersion = 1;

struct WindowModule {
  // WindowFrontend::Create.
  std::unique_ptr<Frontend> (*create)(std::string& error_fr);
  // WindowFrontend::ShutdownExitStatus.
  int (*shutdown_exit_status)();
};

}  // namespace korvelan
