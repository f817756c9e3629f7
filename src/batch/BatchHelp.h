#pragma once
// The French help of each batch command (--help).

#include <string_view>

#include "batch/BatchRequest.h"

namespace korvelan::batch {

std::string_view BatchHelpText(Command command);

}  // namespace korvelan::batch
