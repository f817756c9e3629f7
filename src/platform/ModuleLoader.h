#pragma once
// The program's heavy parts (the window and its sound, the pictures and the
// figures, Ceres' full solver) live in modules of their own, shared objects
// beside the object that loads them (the program, or the Python module), so
// that a run that does not need one does not pay for loading its libraries.
// A module's entry point, extern "C", takes the version of its table the
// caller was built with and gives the table of its functions, or null when
// the versions differ.
//
// A module that is missing, does not load or does not match says so on
// standard error in French, once; the caller then answers as for a failure
// of that part (no crash).

#include <string>

namespace korvelan {

// The folder of the shared object (or program) this code is linked into,
// without a final '/'; empty when it cannot be told.
std::string ModuleFolder();

// The entry point `entry` of the module `file` of ModuleFolder(), loaded the
// first time; null after the French line on standard error.
void* LoadModuleEntry(const char* file, const char* entry);

// Says on standard error that `file` does not match the program.
void ReportModuleMismatch(const char* file);

// The table of functions of a module, or null (the reason on standard
// error). Callers keep the result: a module is loaded once per process.
template <typename Table>
const Table* LoadModule(const char* file, const char* entry, int version) {
  using Entry = const Table* (*)(int);
  void* symbol = LoadModuleEntry(file, entry);
  if (!symbol) return nullptr;
  const Table* table = reinterpret_cast<Entry>(symbol)(version);
  if (!table) ReportModuleMismatch(file);
  return table;
}

}  // namespace korvelan
