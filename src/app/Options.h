#pragma once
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
