#pragma once
// app/: the program's front door: main reads the front-end's options,
// makes the front-end and its machine, and runs the program.
//
// The front-end's own command-line options (all beginning with "--").

#include <string>
#include <vector>

namespace korvelan {

struct FrontendOptions {
  bool help = false;
  bool version = false;
  bool window = false;
  bool terminal = false;
  std::string error;                      // French message for a bad option
  std::vector<std::string> program_args;  // what the program itself sees
};

FrontendOptions ParseFrontendOptions(int argc, const char* const* argv);
std::string UsageText();

}  // namespace korvelan
