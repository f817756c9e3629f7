#pragma once
// The help viewer (501): pages through the text file "KORVELAN.AID" of the
// current directory, 20 lines to a page, waiting for a key or a click after
// each page and at the end.

#include <string_view>

namespace korvelan {

inline constexpr std::string_view kHelpFileName = "KORVELAN.AID";
inline constexpr int kHelpPageLines = 20;

void HelpViewer();

}  // namespace korvelan
