#pragma once
// Reads the command line of a batch command (its first word is fit, eval or
// plot) into a Request. Options are "--name value" or "--name=value"; a word
// that begins with "-" and a digit or a point is a number, not an option
// (eval 'X*A' -2 A=3).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchExit.h"
#include "batch/BatchRequest.h"

namespace korvelan::batch {

// The command a first argument names, or nothing for any other word.
std::optional<Command> CommandOf(std::string_view word);

// A word made only of lower-case letters, as every command is: as a first
// argument it asks for a command, known or not, never for the full-screen
// program (whose parameters begin with "/" or "-").
bool IsCommandWord(std::string_view word);

// "fit, eval, plot": the commands, for messages.
std::string_view BatchCommandList();

// kExitBadOption for a command word that is no command, with the list.
BatchError RefuseUnknownCommand(std::string_view word);

// args[0] is the command word. On failure the error has kExitBadOption and
// says which word was not understood.
BatchError ParseBatchArguments(const std::vector<std::string>& args, Request& request);

// A number as written on the command line: decimal or exponent form, an
// optional sign, finite; false for anything else.
bool ParseNumber(std::string_view text, double& value);

}  // namespace korvelan::batch
