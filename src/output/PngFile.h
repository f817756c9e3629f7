#pragma once
// The graphics screen as a PNG file (libpng): 640 x 480, the lit pixels
// white on black as the screen shows them, 8-bit grey.

#include <cstdint>
#include <string>
#include <vector>

namespace korvelan {

// `pixels` holds width * height screen colours (0 black, 15 white), row
// after row. The PNG bytes, in memory; false when libpng fails.
bool EncodeScreenPng(int width, int height, const std::vector<uint8_t>& pixels, std::string& bytes);

// The same, replacing the host file `path` whole (output/HostFileWrite.h):
// 0, or the errno of the failed step (EINVAL for pixels that do not match
// the size, EIO when libpng fails).
int WriteScreenPng(const std::string& path, int width, int height,
                   const std::vector<uint8_t>& pixels);

}  // namespace korvelan
