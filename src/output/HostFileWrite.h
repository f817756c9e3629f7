#pragma once
// A file of the host (a path the user typed, not a drive of the virtual PC)
// replaced whole or not at all: the new contents go to a temporary file
// beside the target, every write, the flush to the disk and the close are
// checked, and a rename puts it in place; on any failure the temporary file
// is removed and the old file stays as it was. A link is followed: its
// target is replaced, the link itself stays a link. A target that exists and
// is not a regular file (a terminal, a pipe, /dev/null) cannot be replaced
// and is written in place, every write checked.

#include <string>
#include <string_view>

namespace korvelan {

// 0 when `bytes` are in place, otherwise the errno of the step that failed.
int ReplaceHostFile(const std::string& path, std::string_view bytes);

// The reason for an errno of ReplaceHostFile, in French (UTF-8, no final
// full stop).
std::string HostWriteReason(int error);

}  // namespace korvelan
