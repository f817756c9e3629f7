#pragma once
// The graphics screen as a PNG file (libpng): 640 x 480, the lit pixels
// white on black as the screen shows them, 8-bit grey.

#include <cstdint>
#include <string>
#include <vector>

namespace korvelan {

// `pixels` holds width * height screen colours (0 black, 15 white), row
// after row. False when the file cannot be written.
bool WriteScreenPng(const std::string& path, int width, int height,
                    const std::vector<uint8_t>& pixels);

}  // namespace korvelan
