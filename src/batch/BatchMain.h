#pragma once
// The batch mode's front door: "korvelan fit|eval|plot ..." runs one command
// without a screen and ends with its exit code. Chosen by the first
// argument, before any front-end option is read.

#include <string>
#include <vector>

namespace korvelan::batch {

// True when argv[1] is a command word (batch/BatchArguments.h): fit, eval,
// plot, or a mistyped one that RunBatchMain refuses, so that no typing error
// starts the full-screen program and leaves its files behind.
bool IsBatchCommandWord(int argc, const char* const* argv);

// Runs the command of args (args[0] is fit, eval or plot; any other word is
// refused with kExitBadOption and the list of commands): what it prints goes
// to `out`, the French line of a failure (and notes, one a line) to `err`.
int RunBatchCommand(const std::vector<std::string>& args, std::string& out, std::string& err);

// The same on the process's standard output and standard error. Standard
// output that cannot be written whole (a full disk, a closed descriptor)
// ends in kExitCannotWrite with its line on standard error.
int RunBatchMain(int argc, const char* const* argv);

}  // namespace korvelan::batch
