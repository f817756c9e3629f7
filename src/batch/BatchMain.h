#pragma once
// The batch mode's front door: "korvelan fit|eval|plot ..." runs one command
// without a screen and ends with its exit code. Chosen by the first
// argument, before any front-end option is read.

#include <string>
#include <vector>

namespace korvelan::batch {

// True when argv[1] is fit, eval or plot.
bool IsBatchCommand(int argc, const char* const* argv);

// Runs the command of args (args[0] is fit, eval or plot): what it prints
// goes to `out`, the French line of a failure (and notes) to `err`.
int RunBatchCommand(const std::vector<std::string>& args, std::string& out, std::string& err);

// The same on the process's standard output and standard error.
int RunBatchMain(int argc, const char* const* argv);

}  // namespace korvelan::batch
