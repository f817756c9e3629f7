// The entry point of korvelan-window.so.

#include "frontend/window/WindowFrontend.h"
#include "frontend/window/WindowModule.h"

namespace {

std::unique_ptr<korvelan::Frontend> CreateWindowFrontend(std::string& error_fr) {
  return korvelan::WindowFrontend::Create(error_fr);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const korvelan::WindowModule*
korvelan_window_module(int version) {
  static const korvelan::WindowModule table{&CreateWindowFrontend,
                                            &korvelan::WindowFrontend::ShutdownExitStatus};
  return version == korvelan::kWindowModuleVersion ? &table : nullptr;
}
